#pragma once
// A traffic car's lamps on its model, read from the traffic system each frame: the brake lights
// show the car braking or standing on the brake, an indicator blinks while the car indicates.
#include <array>

#include "platform/object.h"

namespace bl {
class MeshRenderer;
}

namespace bl::traffic {

class TrafficCar;

class CarLamps : public Component {
  BL_COMPONENT(CarLamps)
 public:
  float blink_period = 0.7f;  // s, one on and one off phase
  void awake() override;
  void late_update() override;

 private:
  TrafficCar* car_ = nullptr;
  MeshRenderer* mesh_ = nullptr;
  std::array<bool, 3> shown_{};  // brake lights, left and right indicator as last written
  bool written_ = false;
};

}  // namespace bl::traffic
