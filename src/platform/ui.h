#pragma once
// User-interface widgets. Each lives on a scene object and is drawn while that object shows and
// no enclosing canvas is switched off. Rectangles are in a 1280 x 720 reference screen (origin
// top left); the desktop scales them with the window.
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/texture.h"
#include "platform/value.h"

namespace bl {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
};

// Common base of drawn widgets: where they sit and their draw order (parents first).
class Widget : public Component {
  BL_COMPONENT(Widget)
 public:
  Rect rect;
};

class Text final : public Widget {
  BL_COMPONENT(Text)
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  float font_size = 24.0f;
  Color color{1, 1, 1, 1};
  Align align = Align::Center;
};

class Image final : public Widget {
  BL_COMPONENT(Image)
 public:
  float fill() const { return fill_; }
  // The fill is clamped to 0..1, so repeated steps end exactly at 0 or 1.
  void set_fill(float f) { fill_ = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
  Color color{1, 1, 1, 1};  // base colour, multiplied by the texture
  Color tint{1, 1, 1, 1};   // tint applied on top; channels saturate at 0..1
  void set_tint(Color c);
  TexturePtr texture;
  bool filled = false;  // drawn as a horizontal fill bar (fill from the left)
  float rotation = 0.0f;  // degrees clockwise about the centre (textured images)

 private:
  float fill_ = 1.0f;
};

struct ButtonBinding {
  ComponentRef<Component> target;
  std::string op;
  Value arg;
};

class Button final : public Widget {
  BL_COMPONENT(Button)
 public:
  bool interactable = true;
  // A dialog's default answer (Continue, Yes): Enter or Space presses it.
  bool is_default = false;
  std::vector<ButtonBinding> on_click;
  // Extra handlers a package adds (run after the bound operations).
  std::vector<std::function<void()>> listeners;
  std::string label;
  Color color{0.95f, 0.75f, 0.2f, 1.0f};
  float opacity = 1.0f;  // the whole button's look, its label and the images on it
  // Runs the bound operations and handlers, as a click does.
  void press();
  void bind(Component& target, OpName op, Value arg = {}) {
    if (check_op(target.class_info(), op)) on_click.push_back({&target, std::string(op.text), std::move(arg)});
  }
  bool clickable() const { return interactable && active_and_enabled(); }
};

// Switching a canvas off hides every widget below its object without hiding the objects.
class Canvas final : public Component {
  BL_COMPONENT(Canvas)
};

// An attention animation (a pulse) on a widget; on or off.
class Animation final : public Component {
  BL_COMPONENT(Animation)
 public:
  float speed = 2.0f;
};

// True when the widget's object shows and no canvas above it (or on it) is switched off.
bool widget_visible(const Component& widget);

// Makes a panel modal, as a dialog is: a dim image over the whole screen, drawn under the panel's
// own look, catches every click that misses the panel, so nothing beneath it can be pressed.
// Call it before the panel gets its own image.
Image& add_modal_shade(GameObject& panel);

}  // namespace bl
