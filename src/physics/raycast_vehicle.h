#pragma once
// A Bullet raycast vehicle on a registered Rigidbody. The world builds it once the body exists
// and rebuilds it whenever the body is rebuilt; the owner sets its inputs before each step.
#include <memory>
#include <vector>

#include "platform/math.h"

class btRaycastVehicle;
class btVehicleRaycaster;

namespace bl {
class Rigidbody;
}

namespace bl::physics {

struct WheelMount {
  Vec3 connection{0, 0, 0};  // where the suspension meets the body, in the object's own axes
  float radius = 0.5f;
  bool front = false;
};

struct VehicleTuning {
  float suspension_rest = 0.45f;      // m
  float suspension_stiffness = 25.0f; // per kg of body mass and m of compression, per wheel
  float compression_damping = 4.0f;
  float relaxation_damping = 4.0f;
  float max_suspension_travel_cm = 25.0f;
  float max_suspension_force = 150000.0f;  // N per wheel
  float friction_slip = 1.2f;
  float roll_influence = 0.1f;
};

class VehicleLink {
 public:
  // Out of line, like the destructor: the Bullet classes are complete only in the source.
  VehicleLink(Rigidbody& body, std::vector<WheelMount> wheels, VehicleTuning tuning);
  ~VehicleLink();

  std::size_t wheel_count() const { return wheels_.size(); }
  const WheelMount& wheel(std::size_t i) const { return wheels_[i]; }
  // Inputs for the next step: engine force in N, brake as an impulse cap in N s per step,
  // steering angle in radians (positive turns right).
  void set_engine_force(std::size_t wheel, float f) { engine_[wheel] = f; }
  void set_brake(std::size_t wheel, float b) { brake_[wheel] = b; }
  void set_steering(std::size_t wheel, float rad) { steer_[wheel] = rad; }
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
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  const void* built_for_ = nullptr;  // the btRigidBody it was built on
};

}  // namespace bl::physics
