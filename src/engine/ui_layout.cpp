#include "platform/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ad_network.h"
#include "platform/object.h"

namespace bl {

UiViewport fit_reference_screen(int window_width, int window_height, float ui_scale) {
  UiViewport v;
  float w = static_cast<float>(std::max(window_width, 1));
  float h = static_cast<float>(std::max(window_height, 1));
  const float shrink = std::isfinite(ui_scale) ? std::clamp(ui_scale, 0.1f, 1.0f) : 1.0f;
  v.scale = std::min(w / reference_width, h / reference_height) * shrink;
  v.origin = Vec2((w - reference_width * v.scale) * 0.5f, (h - reference_height * v.scale) * 0.5f);
  return v;
}

Rect banner_rect(const VisibleBanner& b) {
  float w = b.size.smart ? reference_width : static_cast<float>(b.size.width);
  float h = b.size.smart ? 50.0f : static_cast<float>(b.size.height);
  if (b.placement.custom) return {static_cast<float>(b.placement.x), static_cast<float>(b.placement.y), w, h};
  float left = 0, center = (reference_width - w) * 0.5f, right = reference_width - w;
  float top = 0, middle = (reference_height - h) * 0.5f, bottom = reference_height - h;
  switch (b.placement.position) {
    case AdPosition::Top: return {center, top, w, h};
    case AdPosition::Bottom: return {center, bottom, w, h};
    case AdPosition::TopLeft: return {left, top, w, h};
    case AdPosition::TopRight: return {right, top, w, h};
    case AdPosition::BottomLeft: return {left, bottom, w, h};
    case AdPosition::BottomRight: return {right, bottom, w, h};
    case AdPosition::Center: return {center, middle, w, h};
  }
  return {center, bottom, w, h};
}

bool under_banner(const std::vector<VisibleBanner>& banners, Vec2 point) {
  for (const VisibleBanner& b : banners)
    if (banner_rect(b).contains(point)) return true;
  return false;
}

float pulse_scale(float speed, double time) {
  return 1.0f + 0.06f * static_cast<float>(std::sin(time * speed * 3.14159265358979));
}

namespace {

// p -> scale * p + shift: the pulses of the animated objects above a widget, combined.
struct Pulse {
  float scale = 1.0f;
  Vec2 shift{0, 0};
  Vec2 apply(Vec2 p) const { return p * scale + shift; }
};

void collect_object(GameObject& obj, Pulse pulse, double time, std::vector<UiItem>& out) {
  if (!obj.active_self()) return;
  // One dynamic_cast a component: this walks every object of the scene, every frame, and most
  // of them (the 3D world) hold no widget at all. Animation (a final class) is told apart by
  // its class table.
  Widget* first_widget = nullptr;
  int widgets = 0;
  Animation* animation = nullptr;
  const ClassInfo& animation_class = Animation::static_class_info();
  for (const auto& c : obj.components()) {
    if (&c->class_info() == &animation_class) {
      if (!animation) animation = static_cast<Animation*>(c.get());
    } else if (auto* w = dynamic_cast<Widget*>(c.get())) {
      if (!widgets++) first_widget = w;
    }
  }
  if (animation && first_widget && animation->active_and_enabled()) {
    const Rect& r = first_widget->rect;
    Vec2 center(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    float s = pulse_scale(animation->speed, time);
    Pulse own{s, center * (1.0f - s)};
    pulse = Pulse{pulse.scale * own.scale, pulse.scale * own.shift + pulse.shift};
  }
  auto add = [&](Widget* w) {
    if (!w || !widget_visible(*w)) return;
    Vec2 a = pulse.apply(Vec2(w->rect.x, w->rect.y));
    out.push_back({w, Rect{a.x, a.y, w->rect.w * pulse.scale, w->rect.h * pulse.scale}});
  };
  if (widgets == 1) add(first_widget);
  if (widgets > 1)
    for (const auto& c : obj.components()) add(dynamic_cast<Widget*>(c.get()));
  for (GameObject* child : obj.children()) collect_object(*child, pulse, time, out);
}

}  // namespace

void collect_widgets(const std::vector<GameObject*>& roots, double time, std::vector<UiItem>& out) {
  out.clear();
  for (GameObject* root : roots)
    if (root && !root->destroyed()) collect_object(*root, Pulse{}, time, out);
}

std::vector<GameObject*> ui_roots(const std::vector<GameObject*>& all_objects) {
  std::vector<GameObject*> out;
  for (GameObject* o : all_objects)
    if (!o->parent()) out.push_back(o);
  return out;
}

const UiItem* item_at(const std::vector<UiItem>& items, Vec2 point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (!dynamic_cast<Text*>(it->widget) && it->rect.contains(point)) return &*it;
  return nullptr;
}

Button* default_button(const std::vector<UiItem>& items) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* b = dynamic_cast<Button*>(it->widget);
    if (!b || !b->is_default || !b->clickable()) continue;
    const Rect& r = it->rect;
    return button_at(items, Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f)) == b ? b : nullptr;
  }
  return nullptr;
}

Button* button_at(const std::vector<UiItem>& items, Vec2 point) {
  const UiItem* top = item_at(items, point);
  if (!top) return nullptr;
  for (GameObject* o = &top->widget->object(); o; o = o->parent())
    if (auto* b = o->get_component<Button>()) return b;
  return nullptr;
}

}  // namespace bl
