#include "packages/vehicle/vehicle_parts.h"

#include <cmath>

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/vehicle.h"

namespace bl {

BL_REFLECT(VehicleParts) {
  b.field("wheel_radius", &VehicleParts::wheel_radius).field("blink_period", &VehicleParts::blink_period);
}

namespace {
constexpr float two_pi = 6.28318531f;
const Vec3 axle(1, 0, 0), up(0, 1, 0);
}  // namespace

void VehicleParts::awake() {
  vehicle_ = object().get_component<VehicleController>();
  mesh_ = object().get_component<MeshRenderer>();
}

void VehicleParts::late_update() {
  if (!vehicle_ || !mesh_) return;
  const float dt = engine().clock().delta_time();
  const float vf = vehicle_->forward_speed_kmh() / 3.6f;
  roll_ = std::fmod(roll_ + vf / std::max(wheel_radius, 0.05f) * dt, two_pi);
  const Quat spin = glm::angleAxis(roll_, axle);
  const Quat steer = glm::angleAxis(glm::radians(vehicle_->wheel_angle_deg()), up);
  mesh_->pose("wheel_fl").rotation = steer * spin;
  mesh_->pose("wheel_fr").rotation = steer * spin;
  mesh_->pose("wheel_rl").rotation = spin;
  mesh_->pose("wheel_rr").rotation = spin;
  mesh_->pose("wheel_tl").rotation = spin;  // a third axle, where the model has one
  mesh_->pose("wheel_tr").rotation = spin;

  // Throttle against the motion brakes as well as the brake itself does.
  const float throttle = vehicle_->throttle_input();
  const bool braking = vehicle_->brake_input() > 0.05f || (throttle > 0.05f && vf < -0.5f) ||
                       (throttle < -0.05f && vf > 0.5f);
  const bool reversing = vf < -0.3f || (throttle < -0.05f && vf <= 0.5f);
  mesh_->pose("brake_lights").glow = braking ? 1.0f : 0.0f;
  mesh_->pose("reverse_lights").glow = reversing ? 1.0f : 0.0f;

  const IndicatorState s = vehicle_->indicators;
  const double phase = std::fmod(engine().clock().time(), static_cast<double>(blink_period));
  const bool lit = phase < blink_period * 0.5;
  const bool left = lit && (s == IndicatorState::Left || s == IndicatorState::All);
  const bool right = lit && (s == IndicatorState::Right || s == IndicatorState::All);
  mesh_->pose("indicator_left").glow = left ? 1.0f : 0.0f;
  mesh_->pose("indicator_right").glow = right ? 1.0f : 0.0f;
}

}  // namespace bl
