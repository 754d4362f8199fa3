#pragma once
// A Bullet raycast vehicle on a registered Rigidbody. The world builds it once the body exists
// and rebuilds it whenever the body is rebuilt; the owner sets its inputs before each step.
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"

class btRaycastVehicle;

namespace bl::physics {

class SolidRaycaster;

class VehicleLink final : public RaycastWheels {
 public:
  // Out of line, like the destructor: the Bullet classes are complete only in the source.
  VehicleLink(Rigidbody& body, std::vector<WheelMount> wheels, VehicleTuning tuning);
  ~VehicleLink();

  std::size_t wheel_count() const override { return wheels_.size(); }
  const WheelMount& wheel(std::size_t i) const override { return wheels_[i]; }
  void set_engine_force(std::size_t wheel, float f) override { engine_[wheel] = f; }
  void set_brake(std::size_t wheel, float b) override { brake_[wheel] = b; }
  void set_steering(std::size_t wheel, float rad) override { steer_[wheel] = rad; }
  float steering(std::size_t wheel) const { return steer_[wheel]; }
  // After a step: whether the wheel touches the ground, and its suspension force in N.
  bool built() const { return vehicle_ != nullptr; }
  bool wheel_on_ground(std::size_t wheel) const;
  float suspension_force(std::size_t wheel) const;
  float suspension_length(std::size_t wheel) const;

  Rigidbody* body() const { return body_; }

 private:
  friend class BulletWorld;
  void apply_inputs();

  Rigidbody* body_;
  std::vector<WheelMount> wheels_;
  VehicleTuning tuning_;
  std::vector<float> engine_, brake_, steer_;
  std::unique_ptr<SolidRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  const void* built_for_ = nullptr;  // the btRigidBody it was built on
};

}  // namespace bl::physics
