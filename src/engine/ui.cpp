/*
 * Holds the widgets' small behaviours, from clamping a tint to running a button's click, and
 * registers by name the fields and operations that reflection can reach.
 */
#include "platform/ui.h"

namespace bl {

void Image::set_tint(Color c) {
  tint = Color{clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

void Button::press() {
  // Copies, so a handler that rewires the button does not disturb this click.
  auto bindings = on_click;
  auto handlers = listeners;
  // Bindings run before listeners, and a binding without a target or an empty handler is passed
  // over.
  for (auto& b : bindings)
    if (b.target) b.target->call(b.op, b.arg);
  for (auto& h : handlers)
    if (h) h();
}

// The walk starts at the widget's own object, so a disabled canvas there hides it just as one on a
// parent does.
bool widget_visible(const Component& widget) {
  if (!widget.active_and_enabled()) return false;
  for (const GameObject* o = &widget.object(); o; o = o->parent())
    if (auto* canvas = o->get_component<Canvas>(); canvas && !canvas->enabled()) return false;
  return true;
}

Image& add_modal_shade(GameObject& panel) {
  auto& shade = panel.add_component<Image>();
  shade.rect = Rect{0, 0, 1280, 720};
  shade.color = Color{0, 0, 0, 0.55f};
  return shade;
}

BL_REFLECT(Widget) { (void)b; }
BL_REFLECT(Text) { b.base(Widget::static_class_info()).field("text", &Text::text); }
BL_REFLECT(Image) {
  b.base(Widget::static_class_info()).property("fill", &Image::fill).field("filled", &Image::filled);
}
BL_REFLECT(Button) {
  b.base(Widget::static_class_info()).field("interactable", &Button::interactable).field("label", &Button::label).op("press", &Button::press);
}
BL_REFLECT(Canvas) { (void)b; }
BL_REFLECT(Animation) { b.field("speed", &Animation::speed); }

}  // namespace bl
