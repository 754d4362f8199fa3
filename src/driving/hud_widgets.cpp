/*
 * Builds HUD objects under a given parent, adds the component that draws or handles clicks, fills
 * it in and hands it back for the caller to adjust. A panel returns its object because callers
 * hang children on it, while text, gauge and button return the component, whose object() leads
 * back to the object.
 */
#include "driving/hud_widgets.h"

namespace bl::hud {

GameObject& panel(Scene& scene, std::string name, GameObject* parent, Rect rect, Color color) {
  GameObject& o = scene.create(std::move(name), parent);
  auto& image = o.add_component<Image>();
  image.rect = rect;
  image.color = color;
  return o;
}

Text& text(Scene& scene, std::string name, GameObject* parent, Rect rect, std::string value, float size) {
  GameObject& o = scene.create(std::move(name), parent);
  auto& t = o.add_component<Text>();
  t.rect = rect;
  t.text = std::move(value);
  t.font_size = size;
  return t;
}

Image& gauge(Scene& scene, std::string name, GameObject* parent, Rect rect, Color color, float fill) {
  GameObject& o = scene.create(std::move(name), parent);
  auto& image = o.add_component<Image>();
  image.rect = rect;
  image.color = color;
  image.filled = true;
  image.set_fill(fill);
  return image;
}

Button& button(Scene& scene, std::string name, GameObject* parent, Rect rect, std::string label,
               Component& target, OpName op) {
  GameObject& o = scene.create(std::move(name), parent);
  auto& b = o.add_component<Button>();
  b.rect = rect;
  b.label = std::move(label);
  b.bind(target, op);
  return b;
}

GameObject& two_state_icon(Scene& scene, std::string name, GameObject* parent, Rect rect, Color on) {
  GameObject& icon = scene.create(std::move(name), parent);
  // Off has to be created first: users such as lamp_icons tell the looks apart by child index, not
  // by name.
  panel(scene, "Off", &icon, rect, {0.3f, 0.3f, 0.3f, 0.9f});
  panel(scene, "On", &icon, rect, on).hide();
  return icon;
}

}  // namespace bl::hud
