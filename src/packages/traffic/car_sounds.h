#pragma once
// A traffic car's sounds, heard from where it is, as the traffic system drives them each frame:
// its engine, pitched by its speed, and a horn when it has stood for a while with the bus close
// by (the bus is what holds it up).
#include "platform/audio.h"
#include "platform/object.h"

namespace bl {
class VehicleController;
}

namespace bl::traffic {

class CarSounds : public Component {
  BL_COMPONENT(CarSounds)
 public:
  float horn_after = 4.0f;      // seconds standing near the bus before it honks
  float horn_reach = 18.0f;     // metres: how near the bus must be
  float horn_pause = 12.0f;     // seconds before the same car honks again

  void awake() override;
  // One frame of `dt` seconds of a car going at `speed` m/s.
  void hear(float speed, float dt);

 private:
  // The bus, found once and kept while it drives: a scene-wide search per standing car and
  // frame costs more than the rest of the traffic's sounds.
  VehicleController* bus();

  ObjectRef bus_;
  AudioSource* source_ = nullptr;
  ClipRef horn_ = nullptr;
  float pitch_ = 1.0f;  // as last set on the source, which only this sets: its object is not read every frame
  float standing_ = 0.0f;
  float quiet_ = 0.0f;
};

}  // namespace bl::traffic
