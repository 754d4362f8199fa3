/*
 * Creates the menu's widgets: each method makes a child object under the given parent, adds its
 * component and returns a reference, so the caller can store it or build further widgets inside
 * it. Rects are stored as given, with no offset from the parent, so nested widgets repeat canvas
 * coordinates. Panels and dialogs share one backdrop helper, but a dialog also gets a modal shade
 * and starts hidden.
 */
#include "scenes/menu_widgets.h"

#include <utility>

#include "platform/object.h"
#include "platform/scene.h"

namespace bl {

namespace {
void add_backdrop(GameObject& o, Rect rect, Color color) {
  auto& backdrop = o.add_component<Image>();
  backdrop.rect = rect;
  backdrop.color = color;
}
}  // namespace

GameObject& MenuWidgets::panel(GameObject& parent, std::string name, Rect rect, Color color, bool shown) {
  GameObject& o = scene.create(std::move(name), &parent);
  add_backdrop(o, rect, color);
  o.set_active(shown);
  return o;
}

GameObject& MenuWidgets::dialog(GameObject& parent, std::string name, Rect rect, Color color) {
  GameObject& o = scene.create(std::move(name), &parent);
  add_modal_shade(o);
  add_backdrop(o, rect, color);
  o.set_active(false);
  return o;
}

Text& MenuWidgets::label(GameObject& parent, std::string name, Rect rect, std::string words, float size,
                         Text::Align align) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& t = o.add_component<Text>();
  t.rect = rect;
  t.text = std::move(words);
  t.font_size = size;
  t.align = align;
  return t;
}

Button& MenuWidgets::button(GameObject& parent, std::string name, Rect rect, std::string caption,
                            Component& target, OpName op, Value arg) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& b = o.add_component<Button>();
  b.rect = rect;
  b.label = std::move(caption);
  // Callers can bind more to the returned button, as the level locks do with OPS after NextError.
  b.bind(target, op, std::move(arg));
  return b;
}

Image& MenuWidgets::bar(GameObject& parent, std::string name, Rect rect, Color color) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& i = o.add_component<Image>();
  i.rect = rect;
  i.color = color;
  // Only marks the bar as fillable; no amount is set here.
  i.filled = true;
  return i;
}

}  // namespace bl
