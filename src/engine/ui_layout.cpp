/*
 * Places the interface on the reference screen and finds what lies under a point. add_ui_tree
 * flattens objects into arrays, parents before children; collect_widgets then goes through the
 * nodes once, handing canvas state and pulses down from parent to child, and lists the widgets to
 * show. item_at and the button searches read that list from the back, so a later item wins over an
 * earlier one. The tree keeps plain pointers: it has to be cleared or rebuilt before an object in
 * it goes away.
 */
#include "platform/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ad_network.h"
#include "platform/object.h"

namespace bl {

// The smaller ratio wins, so the whole reference screen fits and the rest is split evenly: a
// window twice as wide as the reference but equally high gives scale 1 and an x origin of half the
// reference width. A scale setting that is not finite counts as 1.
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
  // Reached only by a position value outside the cases above.
  return {center, bottom, w, h};
}

bool under_banner(const std::vector<VisibleBanner>& banners, Vec2 point) {
  for (const VisibleBanner& b : banners)
    if (banner_rect(b).contains(point)) return true;
  return false;
}

// Swings between 0.94 and 1.06: at speed 1, time 0.5 gives 1.06 and time 1.5 gives 0.94.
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

// Adds `obj` and what lies below it. `canvases_from` is where the canvases met since the
// nearest node above (`parent`) begin in `canvases`, the stack of those on the way down.
void add_object(GameObject& obj, int parent, std::vector<const Canvas*>& canvases, std::size_t canvases_from,
                UiTree& tree) {
  // An object that is inactive now is left out with everything below it, so switching it on shows
  // only after a rebuild.
  if (!obj.active_self() || obj.destroyed()) return;
  const std::size_t stack_size = canvases.size();
  UiNode node;
  node.first_widget = static_cast<std::uint32_t>(tree.widgets.size());
  for (const auto& c : obj.components()) {
    if (auto* canvas = component_cast<const Canvas>(c.get())) {
      canvases.push_back(canvas);
    } else if (auto* animation = component_cast<Animation>(c.get())) {
      if (!node.animation) node.animation = animation;
    } else if (auto* w = dynamic_cast<Widget*>(c.get())) {
      tree.widgets.push_back(w);
    }
  }
  node.widget_count = static_cast<std::uint32_t>(tree.widgets.size()) - node.first_widget;
  // An object without widgets gets no node: its children hang from the nearest node above, its
  // canvases stay on the stack for the next node below, and its animation has no effect.
  if (node.widget_count > 0) {
    node.parent = parent;
    node.first_canvas = static_cast<std::uint32_t>(tree.canvases.size());
    node.canvas_count = static_cast<std::uint32_t>(canvases.size() - canvases_from);
    tree.canvases.insert(tree.canvases.end(), canvases.begin() + static_cast<std::ptrdiff_t>(canvases_from),
                         canvases.end());
    parent = static_cast<int>(tree.nodes.size());
    tree.nodes.push_back(node);
    // Nodes below list only canvases met from here on; the earlier ones reach them through this
    // node's result.
    canvases_from = canvases.size();
  }
  for (GameObject* child : obj.children()) add_object(*child, parent, canvases, canvases_from, tree);
  // Drops this branch's canvases, so that siblings are not tied to them.
  canvases.resize(stack_size);
}

}  // namespace

void UiTree::clear() {
  nodes.clear();
  widgets.clear();
  canvases.clear();
}

void add_ui_tree(GameObject& root, UiTree& tree) {
  std::vector<const Canvas*> canvases;
  add_object(root, -1, canvases, 0, tree);
}

void collect_widgets(const UiTree& tree, double time, std::vector<UiItem>& out) {
  out.clear();
  // Each node's combined pulse and whether every canvas above it is on; parents come first.
  struct Reach {
    Pulse pulse;
    bool open = true;
  };
  thread_local std::vector<Reach> reach;
  reach.resize(tree.nodes.size());
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const UiNode& node = tree.nodes[i];
    // The parent has a smaller index, so its entry was already written in this call and nothing
    // left from an earlier one is read.
    Reach r = node.parent >= 0 ? reach[static_cast<std::size_t>(node.parent)] : Reach{};
    for (std::uint32_t k = 0; k < node.canvas_count; ++k)
      if (!tree.canvases[node.first_canvas + k]->enabled()) r.open = false;
    if (node.animation && node.animation->active_and_enabled()) {
      const Rect& first = tree.widgets[node.first_widget]->rect;
      const Vec2 center(first.x + first.w * 0.5f, first.y + first.h * 0.5f);
      const float s = pulse_scale(node.animation->speed, time);
      // This shift keeps the first widget's centre still: with the centre at 100 and s at 1.05 it
      // is -5, and 100 * 1.05 - 5 is 100 again.
      const Pulse own{s, center * (1.0f - s)};
      // The object's own pulse applies first and the parent's on top, hence the own shift is
      // scaled by the parent.
      r.pulse = Pulse{r.pulse.scale * own.scale, r.pulse.scale * own.shift + r.pulse.shift};
    }
    // Stored before the skip, so nodes below a disabled canvas inherit the closed state.
    reach[i] = r;
    if (!r.open) continue;
    for (std::uint32_t k = 0; k < node.widget_count; ++k) {
      Widget* w = tree.widgets[node.first_widget + k];
      if (!w->active_and_enabled()) continue;
      const Vec2 a = r.pulse.apply(Vec2(w->rect.x, w->rect.y));
      out.push_back({w, Rect{a.x, a.y, w->rect.w * r.pulse.scale, w->rect.h * r.pulse.scale}});
    }
  }
}

// Text is passed over, so a label does not catch a click meant for what lies beneath it.
const UiItem* item_at(const std::vector<UiItem>& items, Vec2 point) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (!component_cast<Text>(it->widget) && it->rect.contains(point)) return &*it;
  return nullptr;
}

Button* default_button(const std::vector<UiItem>& items) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* b = component_cast<Button>(it->widget);
    if (!b || !b->is_default || !b->clickable()) continue;
    const Rect& r = it->rect;
    // Only the last clickable default button is considered: if something else covers its centre,
    // the answer is null and no earlier one is tried.
    return button_at(items, Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f)) == b ? b : nullptr;
  }
  return nullptr;
}

Button* button_at(const std::vector<UiItem>& items, Vec2 point) {
  const UiItem* top = item_at(items, point);
  if (!top) return nullptr;
  // A picture on a child object counts as part of the button above it, while a top item with no
  // button above it blocks whatever lies beneath.
  for (GameObject* o = &top->widget->object(); o; o = o->parent())
    if (auto* b = o->get_component<Button>()) return b;
  return nullptr;
}

}  // namespace bl
