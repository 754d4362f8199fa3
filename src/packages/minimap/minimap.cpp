/*
 * Keeps a camera above a target and turns world points into places on the minimap's rectangle.
 * `build_minimap` creates the objects, `late_update` aims the camera each frame, and `MinimapView`
 * projects through that same camera, with `pinned` pulling markers back inside the edge. The
 * lookups go by child index, so the camera holder must stay child 0 of the root and the canvas
 * holder child 1.
 */
#include "platform/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/scene.h"

namespace bl {

Camera* Minimap::map_camera() const {
  GameObject* holder = object().child(0);
  if (!holder) return nullptr;
  // Looked up again only when nothing is cached or child 0 has become another object.
  if (!camera_ || &camera_->object() != holder) camera_ = holder->get_component<Camera>();
  return camera_.get();
}

Canvas* Minimap::canvas() const {
  GameObject* holder = object().child(1);
  return holder ? holder->get_component<Canvas>() : nullptr;
}

void Minimap::set_canvas_enabled(bool on) {
  if (Canvas* c = canvas()) c->set_enabled(on);
}

bool Minimap::canvas_enabled() const {
  Canvas* c = canvas();
  return c && c->enabled();
}

void Minimap::late_update() {
  Camera* cam = map_camera();
  if (!cam || !target) return;
  // After everything has moved this frame: straight above the target, looking down, the
  // target's heading up on the map when asked.
  Vec3 fwd = forward_of(target->rotation());
  // Heading +x gives 90 degrees and +z gives 0. A target facing straight up or down has no
  // heading, so yaw falls back to 0.
  float yaw = rotate_with_target && (std::abs(fwd.x) + std::abs(fwd.z) > 1e-4f)
                  ? glm::degrees(std::atan2(fwd.x, fwd.z))
                  : 0.0f;
  // The rotation is rebuilt only when yaw changes; `turned_` forces the first build.
  if (!turned_ || yaw != turn_yaw_) {
    turn_ = euler_deg(90.0f, yaw, 0.0f);
    turn_yaw_ = yaw;
    turned_ = true;
  }
  cam->object().set_pose(target->position() + Vec3(0.0f, height, 0.0f), turn_);
  if (height != fov_height_ || view_size != fov_size_) {
    // The angle that makes `view_size` units fit the view's height at the target's level: height
    // 20 and size 40 give atan(1), 45 degrees, doubled to 90. The floor of 1 avoids dividing by
    // zero.
    fov_ = glm::degrees(2.0f * std::atan(0.5f * view_size / std::max(height, 1.0f)));
    fov_height_ = height;
    fov_size_ = view_size;
  }
  cam->field_of_view = fov_;
  // Reaches 50 units below the target.
  cam->far_clip = height + 50.0f;
}

std::optional<Vec2> MinimapView::to_screen(Vec3 world) const {
  if (!camera || rect.w <= 0 || rect.h <= 0) return std::nullopt;
  const GameObject& c = camera->object();
  const Quat q = c.rotation();
  const Vec3 d = world - c.position();
  const float depth = glm::dot(d, forward_of(q));
  // Points beside or behind the camera have no projection, and dividing by their depth would blow
  // up or mirror them.
  if (depth <= 1e-3f) return std::nullopt;
  const float tan_half = std::tan(glm::radians(std::clamp(camera->field_of_view, 1.0f, 179.0f)) * 0.5f);
  const float sx = glm::dot(d, right_of(q)) / (depth * tan_half * (rect.w / rect.h));
  const float sy = glm::dot(d, up_of(q)) / (depth * tan_half);
  // Not clipped to the rectangle. In a 200 by 100 one at the origin, with a 90 degree view and
  // depth 20, a point 10 right and 10 up has sx 0.25 and sy 0.5 and lands at (125, 25), as y grows
  // downwards.
  return Vec2(rect.x + (sx * 0.5f + 0.5f) * rect.w, rect.y + (0.5f - sy * 0.5f) * rect.h);
}

Vec2 MinimapView::pinned(Vec2 p) const {
  const Vec2 centre(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
  const Vec2 half(std::max(rect.w * 0.5f - marker_size * 0.5f, 1.0f), std::max(rect.h * 0.5f - marker_size * 0.5f, 1.0f));
  const Vec2 d = p - centre;
  // The larger overshoot scales both axes, so the marker keeps its direction from the centre. In a
  // 200 by 100 rectangle at the origin with marker size 20, `half` is (90, 40), and (300, 50)
  // moves to (190, 50).
  const float k = std::max(std::abs(d.x) / half.x, std::abs(d.y) / half.y);
  return k > 1.0f ? centre + d / k : p;
}

Minimap& build_minimap(GameObject& root, Rect rect) {
  Scene& scene = root.scene();
  // Created before the canvas holder to match the child indexes. The target is left for the caller
  // to set; `late_update` does nothing without one.
  GameObject& cam_holder = scene.create("MinimapCamera", &root);
  auto& cam = cam_holder.add_component<Camera>();
  cam.is_main = false;
  GameObject& canvas_holder = scene.create("MinimapCanvas", &root);
  canvas_holder.add_component<Canvas>();
  GameObject& view_holder = scene.create("MinimapView", &canvas_holder);
  auto& view = view_holder.add_component<MinimapView>();
  view.rect = rect;
  view.camera = &cam;
  return root.add_component<Minimap>();
}

BL_REFLECT(Minimap) {
  b.field("target", &Minimap::target)
      .field("height", &Minimap::height)
      .field("view_size", &Minimap::view_size)
      .field("rotate_with_target", &Minimap::rotate_with_target)
      .property("canvas_enabled", &Minimap::canvas_enabled);
}

BL_REFLECT(MinimapView) { b.base(Widget::static_class_info()); }

}  // namespace bl
