#include <algorithm>

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl {

FollowCamera::View FollowCamera::chosen_view = FollowCamera::View::Behind;

BL_REFLECT(FollowCamera) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("smooth_time", &FollowCamera::smooth_time)
      .field("held", &FollowCamera::held)
      .op("toggle_view", &FollowCamera::toggle_view);
}

namespace {
// The driver's eye behind the windscreen, just ahead of the driver figure's head, which
// would otherwise fill the left of the view.
constexpr float eye_from_front = 0.9f;
}  // namespace

void FollowCamera::toggle_view() {
  chosen_view = chosen_view == View::Behind ? View::Driver : View::Behind;
  placed_ = false;  // the behind view starts again at its place instead of swinging out of the bus
}

void FollowCamera::late_update() {
  if (engine().input().key_down(Key::V)) toggle_view();
  GameObject* t = target;
  VehicleController* v = nullptr;
  if (!t) {
    v = VehicleController::find(object().scene());
    if (!v) return;
    t = &v->object();
  }
  show_cockpit(chosen_view == View::Driver);
  if (chosen_view == View::Driver) ride_in_seat(*t);
  else follow_behind(*t);
}

void FollowCamera::follow_behind(GameObject& t) {
  VehicleController* v = target_controller_.of(&t);
  const float speed = v ? std::clamp(v->speed_kmh() / std::max(v->top_speed_kmh, 1.0f), 0.0f, 1.0f) : 0.0f;
  Vec3 fwd = forward_of(t.rotation());
  fwd.y = 0.0f;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  const Vec3 pivot = t.position() + Vec3(0, look_height, 0);
  Vec3 desired = t.position() - fwd * (distance + speed_distance * speed) + Vec3(0, height + speed_height * speed, 0);
  const float dt = engine().clock().delta_time();
  Vec3 p = desired;
  if (placed_) {
    // Smooth per axis, so the camera swings after the bus instead of jumping with it.
    const float smooth = held ? held_smooth_time : smooth_time;
    Vec3 cur = object().position();
    p = Vec3(smooth_damp(cur.x, desired.x, velocity_.x, smooth, dt),
             smooth_damp(cur.y, desired.y, velocity_.y, smooth, dt),
             smooth_damp(cur.z, desired.z, velocity_.z, smooth, dt));
  }
  // Walls between the bus and the camera: the reach eases toward what a wider sphere allows,
  // then a sphere of `wall_radius` clamps it, so even a sudden wall is never entered.
  const Vec3 arm = p - pivot;
  const float length = glm::length(arm);
  if (length > 1e-3f) {
    PhysicsWorld& world = engine().physics();
    const Vec3 dir = arm / length;
    float soft = 1.0f;
    if (auto hit = world.sphere_cast_static(pivot, dir, wall_radius + wall_margin, length))
      soft = hit->distance / length;
    if (!placed_) {
      reach_ = soft;
      reach_velocity_ = 0.0f;
    } else {
      reach_ = smooth_damp(reach_, soft, reach_velocity_, soft < reach_ ? 0.08f : ease_out_time, dt);
    }
    float hard = 1.0f;
    if (auto hit = world.sphere_cast_static(pivot, dir, wall_radius, length)) hard = hit->distance / length;
    reach_ = std::clamp(reach_, 0.0f, 1.0f);
    p = pivot + arm * std::min(reach_, hard);
  }
  placed_ = true;
  Vec3 look = pivot - p;
  if (glm::length(look) > 1e-4f) object().set_pose(p, look_rotation(look));
  else object().set_position(p);
}

void FollowCamera::ride_in_seat(GameObject& t) {
  VehicleController* v = target_controller_.of(&t);
  const float length = v ? v->body_length : 12.0f;
  const float eye_y = v ? v->eye_height : 1.95f;
  const Vec3 eye = t.position() + t.rotation() * Vec3(0, eye_y, length * 0.5f - eye_from_front);
  // A touch down from level, so the dashboard sits at the bottom of the view.
  object().set_pose(eye, t.rotation() * euler_deg(6.0f, 0.0f, 0.0f));
  placed_ = false;
  velocity_ = Vec3(0);
}

// The dashboard and the two mirrors, in the camera's axes, shown only from the driver's seat.
void FollowCamera::show_cockpit(bool on) {
  if (!cockpit_) {
    if (!on) return;
    Scene& scene = object().scene();
    cockpit_ = &scene.create("Cockpit", &object());
    auto part = [&](const char* name, Vec3 at, Vec3 size, Color color) {
      GameObject& o = scene.create(name, cockpit_);
      o.set_local_position(at);
      auto& m = o.add_component<MeshRenderer>();
      m.size = size;
      m.color = color;
    };
    part("Dashboard", {0.0f, -0.62f, 0.95f}, {2.4f, 0.35f, 0.5f}, {0.16f, 0.17f, 0.19f, 1});
    part("Wheel", {-0.35f, -0.45f, 0.75f}, {0.45f, 0.45f, 0.05f}, {0.08f, 0.08f, 0.09f, 1});
    // The mirrors low in the side windows, where the minimap and the side buttons leave the
    // view free (about a sixth of the width in from each edge, below the middle).
    part("MirrorLeft", {-0.71f, -0.2f, 1.05f}, {0.12f, 0.18f, 0.03f}, {0.72f, 0.8f, 0.88f, 1});
    part("MirrorRight", {0.71f, -0.2f, 1.05f}, {0.12f, 0.18f, 0.03f}, {0.72f, 0.8f, 0.88f, 1});
  }
  if (cockpit_->active_self() != on) on ? cockpit_->show() : cockpit_->hide();
}

}  // namespace bl
