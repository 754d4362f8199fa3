#include "platform/minimap.h"

#include <cmath>

#include "platform/object.h"
#include "platform/scene.h"

namespace bl {

Camera* Minimap::map_camera() const {
  GameObject* holder = object().child(0);
  return holder ? holder->get_component<Camera>() : nullptr;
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
  float yaw = rotate_with_target && (std::abs(fwd.x) + std::abs(fwd.z) > 1e-4f)
                  ? glm::degrees(std::atan2(fwd.x, fwd.z))
                  : 0.0f;
  cam->object().set_pose(target->position() + Vec3(0.0f, height, 0.0f), euler_deg(90.0f, yaw, 0.0f));
  cam->field_of_view = glm::degrees(2.0f * std::atan(0.5f * view_size / std::max(height, 1.0f)));
  cam->far_clip = height + 50.0f;
}

Minimap& build_minimap(GameObject& root, Rect rect) {
  Scene& scene = root.scene();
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
