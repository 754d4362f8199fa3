#pragma once
// A traffic car's sounds, heard from where it is, as the traffic system drives them each frame:
// its engine, pitched by its speed, and a horn when it has stood for a while with the bus close
// by (the bus is what holds it up).
#include <algorithm>
#include <cmath>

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
  // One frame of `dt` seconds of a car going at `speed` m/s. Inline, as every car hears one
  // every frame: most only count on, and only one that has stood long looks for the bus.
  void hear(float speed, float dt) {
    if (!source_) return;
    speed = std::abs(speed);
    const float pitch = 0.8f + std::min(speed / 14.0f, 1.0f) * 0.7f;
    if (std::abs(pitch_ - pitch) > 0.03f) set_pitch(pitch);
    quiet_ = std::max(0.0f, quiet_ - dt);
    standing_ = speed < 0.3f ? standing_ + dt : 0.0f;
    if (standing_ < horn_after || quiet_ > 0.0f) return;
    honk_if_near();
  }

 private:
  void set_pitch(float pitch);
  // Honks when the bus is within reach.
  void honk_if_near();
  // The bus, found once and kept while it drives: a scene-wide search per standing car and
  // frame costs more than the rest of the traffic's sounds.
  VehicleController* bus();

  ComponentRef<VehicleController> bus_;
  AudioSource* source_ = nullptr;
  ClipRef horn_ = nullptr;
  float pitch_ = 1.0f;  // as last set on the source, which only this sets: its object is not read every frame
  float standing_ = 0.0f;
  float quiet_ = 0.0f;
};

}  // namespace bl::traffic
