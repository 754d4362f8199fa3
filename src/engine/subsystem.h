#pragma once
// Hooks through which the frame loop drives the engine's services at fixed points of a frame.
namespace bl {

class EngineSubsystem {
 public:
  virtual ~EngineSubsystem() = default;
  // After input is read, before physics (web transfers advance here).
  virtual void frame_begin() {}
  // Before the physics world's step, once per fixed step (traffic moves here).
  virtual void before_physics_step(double dt) {}
  // After update and the routines of a frame, before late_update.
  virtual void after_update() {}
  // At the very end of a frame, with the real (unscaled) frame time.
  virtual void frame_end(float unscaled_dt) {}
  // The app was paused or lost focus (true), or came back (false).
  virtual void app_paused(bool paused) {}
  // A frame of the paused app (a full-screen advert, a minimised window): the game does not
  // run, but a service that works on its own (the ad network, the store's autosave) goes on.
  virtual void paused_frame(float unscaled_dt) {}
  // The app is ending the normal way.
  virtual void app_quitting() {}
};

}  // namespace bl
