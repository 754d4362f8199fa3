/*
 * Turns the controller's speed, steering angle, pedal input and indicator state into rotations and
 * glows of model nodes. The awake step finds the components and resolves node names to slots once;
 * late_update then writes through those slots each frame and does nothing if either component was
 * absent. Only the roll angle builds up from frame to frame.
 */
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
// The posed nodes, in the order of VehicleParts::slots_.
enum Slot : std::size_t {
  wheel_fl, wheel_fr, wheel_rl, wheel_rr, wheel_tl, wheel_tr,  // a third axle's pair where the model has one
  brake_lights, reverse_lights, indicator_left, indicator_right, slot_count
};
// Matched to Slot by position, so a name and its enumerator must move together.
constexpr const char* slot_nodes[slot_count] = {
    "wheel_fl", "wheel_fr",     "wheel_rl",       "wheel_rr",       "wheel_tl",
    "wheel_tr", "brake_lights", "reverse_lights", "indicator_left", "indicator_right"};
}  // namespace

void VehicleParts::awake() {
  vehicle_ = object().get_component<VehicleController>();
  mesh_ = object().get_component<MeshRenderer>();
  static_assert(std::tuple_size_v<decltype(slots_)> == slot_count);
  if (mesh_)
    for (std::size_t i = 0; i < slot_count; ++i) slots_[i] = mesh_->pose_slot(slot_nodes[i]);
}

void VehicleParts::late_update() {
  if (!vehicle_ || !mesh_) return;
  const float dt = engine().clock().delta_time();
  const float vf = vehicle_->forward_speed_kmh() / 3.6f;
  // At 36 km/h vf is 10 m/s, so a 0.5 m wheel gains 0.4 rad in 0.02 s. The floor keeps a zero
  // radius from dividing by zero, and the wrap keeps the float small.
  roll_ = std::fmod(roll_ + vf / std::max(wheel_radius, 0.05f) * dt, two_pi);
  const Quat spin = glm::angleAxis(roll_, axle);
  const Quat steer = glm::angleAxis(glm::radians(vehicle_->wheel_angle_deg()), up);
  std::vector<NodePose>& poses = mesh_->poses;
  // Spin applies first, then steer, so the axle itself turns with the steering.
  const Quat front = steer * spin;
  for (std::size_t i = wheel_fl; i <= wheel_tr; ++i) poses[slots_[i]].rotation = i <= wheel_fr ? front : spin;

  // Throttle against the motion brakes as well as the brake itself does.
  const float throttle = vehicle_->throttle_input();
  const bool braking = vehicle_->brake_input() > 0.05f || (throttle > 0.05f && vf < -0.5f) ||
                       (throttle < -0.05f && vf > 0.5f);
  // With reverse throttle, 0.4 m/s forward already counts as reversing, while 2 m/s counts as
  // braking.
  const bool reversing = vf < -0.3f || (throttle < -0.05f && vf <= 0.5f);
  poses[slots_[brake_lights]].glow = braking ? 1.0f : 0.0f;
  poses[slots_[reverse_lights]].glow = reversing ? 1.0f : 0.0f;

  const IndicatorState s = vehicle_->indicators;
  // A 0.7 s period is lit for its first 0.35 s: at 1.5 s the phase is 0.1, so lit.
  const double phase = std::fmod(engine().clock().time(), static_cast<double>(blink_period));
  const bool lit = phase < blink_period * 0.5;
  const bool left = lit && (s == IndicatorState::Left || s == IndicatorState::All);
  const bool right = lit && (s == IndicatorState::Right || s == IndicatorState::All);
  poses[slots_[indicator_left]].glow = left ? 1.0f : 0.0f;
  poses[slots_[indicator_right]].glow = right ? 1.0f : 0.0f;
}

}  // namespace bl
