#pragma once
// The bus's moving parts as the player sees them, posed each frame on its model from the
// controller's state: the wheels roll with the speed and the front ones steer; the brake
// lights light while braking, the reverse lights while reversing, the indicators blink with the
// indicator state.
#include <array>
#include <cstddef>

#include "platform/object.h"

namespace bl {

class MeshRenderer;
class VehicleController;

class VehicleParts : public Component {
  BL_COMPONENT(VehicleParts)
 public:
  float wheel_radius = 0.5f;   // m
  float blink_period = 0.7f;   // s, one on and one off phase
  void awake() override;
  void late_update() override;
  float wheel_turn() const { return roll_; }  // radians rolled so far

 private:
  VehicleController* vehicle_ = nullptr;
  MeshRenderer* mesh_ = nullptr;
  // The model's poses of the wheels (front pair, rear pair, a third axle's pair), the brake and
  // reverse lights and the two indicators, in that order.
  std::array<std::size_t, 10> slots_{};
  float roll_ = 0.0f;
};

}  // namespace bl
