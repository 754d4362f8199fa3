#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl {

BL_REFLECT(FollowCamera) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("smooth_time", &FollowCamera::smooth_time);
}

void FollowCamera::late_update() {
  GameObject* t = target;
  if (!t) {
    VehicleController* v = VehicleController::find(object().scene());
    if (!v) return;
    t = &v->object();
  }
  Vec3 fwd = forward_of(t->rotation());
  fwd.y = 0.0f;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  Vec3 desired = t->position() - fwd * distance + Vec3(0, height, 0);
  Vec3 p = desired;
  if (placed_) {
    // Smooth per axis, so the camera swings after the bus instead of jumping with it.
    float dt = engine().clock().delta_time();
    Vec3 cur = object().position();
    p = Vec3(smooth_damp(cur.x, desired.x, velocity_.x, smooth_time, dt),
             smooth_damp(cur.y, desired.y, velocity_.y, smooth_time, dt),
             smooth_damp(cur.z, desired.z, velocity_.z, smooth_time, dt));
  }
  placed_ = true;
  Vec3 look = t->position() + Vec3(0, look_height, 0) - p;
  if (glm::length(look) > 1e-4f) object().set_pose(p, look_rotation(look));
  else object().set_position(p);
}

}  // namespace bl
