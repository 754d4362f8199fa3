/*
 * Turns and zooms a camera around a target, splitting each frame in two. The update step only
 * eases the field of view; the late step reads the input into angles and a wanted distance, then
 * lets the position follow. Input sets goals, never the position itself, and the vel_ fields carry
 * each spring's speed from one frame to the next. Without a target the camera stays where it is.
 */
#include "frontend/water_flow_orbit_camera.h"

#include <cmath>

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace bl {

BL_REFLECT(WaterFlowOrbitCamera) {
  b.field("TargetLookAt", &WaterFlowOrbitCamera::target_look_at)
      .field("Distance", &WaterFlowOrbitCamera::distance)
      .field("DistanceMin", &WaterFlowOrbitCamera::distance_min)
      .field("DistanceMax", &WaterFlowOrbitCamera::distance_max)
      .field("TouchSensitivity", &WaterFlowOrbitCamera::touch_sensitivity)
      .field("MouseWheelSensitivity", &WaterFlowOrbitCamera::mouse_wheel_sensitivity)
      .field("Y_MinLimit", &WaterFlowOrbitCamera::y_min_limit)
      .field("Y_MaxLimit", &WaterFlowOrbitCamera::y_max_limit)
      .field("DistanceSmooth", &WaterFlowOrbitCamera::distance_smooth)
      .field("X_Smooth", &WaterFlowOrbitCamera::x_smooth)
      .field("Y_Smooth", &WaterFlowOrbitCamera::y_smooth)
      .field("mouseX", &WaterFlowOrbitCamera::mouse_x)
      .field("mouseY", &WaterFlowOrbitCamera::mouse_y)
      .field("desiredDistance", &WaterFlowOrbitCamera::desired_distance);
}

namespace {
constexpr float zoomed_fov = 50.0f;
constexpr float wide_fov = 70.0f;
constexpr float drag_scale = 0.02f;
constexpr float wheel_dead_zone = 0.01f;
}  // namespace

void WaterFlowOrbitCamera::awake() {
  instance = this;
  camera_ = object().get_component<Camera>();
}

void WaterFlowOrbitCamera::on_destroy() { instance.release(this); }

// Takes the starting distance from where the scene placed the camera. If that is beyond
// distance_max, the limit grows to fit: placed 20 away with a limit of 15, the limit becomes 20,
// so the first zoom doesn't pull the camera in.
void WaterFlowOrbitCamera::start() {
  position = object().position();
  if (target_look_at) distance = glm::length(position - target_look_at->position());
  if (distance > distance_max) distance_max = distance;
  mouse_x = mouse_y = 0.0f;
  desired_distance = distance;
}

void WaterFlowOrbitCamera::update() {
  if (!camera_) return;
  const auto& touches = engine().input().touches();
  const float dt = engine().clock().delta_time();
  float& fov = camera_->field_of_view;
  if (touches.size() == 1 && touches[0].moved()) {
    // Uses the frame time as the blend factor: at 70 degrees and 0.02 s, one frame gives 69.6. A
    // single finger held still enters neither branch, so the view stays as it is.
    fov = lerp(std::clamp(fov, zoomed_fov, wide_fov), zoomed_fov, dt);
  } else if (touches.size() != 1) {
    fov = lerp(fov, wide_fov, dt);
  }
}

void WaterFlowOrbitCamera::handle_input() {
  const Input& in = engine().input();
  const auto& touches = in.touches();
  const bool dragging = touches.size() == 1 && touches[0].moved();
  if (dragging || in.mouse_held(0)) {
    // A finger's movement, or the mouse's when the button is held without a touch.
    const Vec2 d = touches.empty() ? in.mouse_delta() : touches[0].delta;
    // With a sensitivity of 10, a movement of 10 turns the camera by 10 * 10 * 0.02 = 2 degrees.
    mouse_x += d.x * touch_sensitivity * drag_scale;
    mouse_y -= d.y * touch_sensitivity * drag_scale;
  }
  mouse_y = std::fmod(mouse_y, 360.0f);
  // The angle starts at 0, so with the default limits the first pass already lifts it to 15.
  mouse_y = std::clamp(mouse_y, y_min_limit, y_max_limit);
  const float wheel = in.scroll_wheel();
  // Zooms from the current, smoothed distance: at 10, a scroll of 0.1 with a sensitivity of 5 asks
  // for 9.5.
  if (wheel < -wheel_dead_zone || wheel > wheel_dead_zone)
    desired_distance = std::clamp(distance - wheel * mouse_wheel_sensitivity, distance_min, distance_max);
}

void WaterFlowOrbitCamera::late_update() {
  if (!target_look_at) return;
  handle_input();
  const float dt = engine().clock().delta_time();
  distance = smooth_damp(distance, desired_distance, vel_distance, distance_smooth, dt);
  const Vec3 target = target_look_at->position();
  // Starts from a point straight behind the target at the current distance and rotates it by the
  // pitch and yaw.
  desired_position = target + euler_deg(Vec3(mouse_y, mouse_x, 0.0f)) * Vec3(0.0f, 0.0f, -distance);
  position.x = smooth_damp(position.x, desired_position.x, vel_x, x_smooth, dt);
  position.y = smooth_damp(position.y, desired_position.y, vel_y, y_smooth, dt);
  // Shares x_smooth so that both horizontal axes lag equally; only the height has its own time.
  position.z = smooth_damp(position.z, desired_position.z, vel_z, x_smooth, dt);
  object().set_position(position);
  if (camera_)
    camera_->look_at(target);
  else
    object().set_rotation(look_rotation(target - position));
}

}  // namespace bl
