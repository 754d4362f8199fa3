#pragma once
// Small builders for the menu scene's panels: every object is named like the field that holds
// it, or after what it does ("Sound_button"), so scripts and tools find it by name.
#include <string>

#include "platform/math.h"
#include "platform/ui.h"
#include "platform/value.h"

namespace bl {

class Scene;
class GameObject;
class Component;

struct MenuWidgets {
  Scene& scene;

  // An object with a backdrop image; hidden unless `shown`.
  GameObject& panel(GameObject& parent, std::string name, Rect rect, Color color, bool shown = true);
  // A hidden modal panel: while it shows, clicks reach only what lies on it.
  GameObject& dialog(GameObject& parent, std::string name, Rect rect, Color color);
  Text& label(GameObject& parent, std::string name, Rect rect, std::string words, float size = 24.0f,
              Text::Align align = Text::Align::Center);
  // A button bound to a named operation of `target`, with an optional argument.
  Button& button(GameObject& parent, std::string name, Rect rect, std::string caption, Component& target,
                 OpName op, Value arg = {});
  // A rating bar: a filled image.
  Image& bar(GameObject& parent, std::string name, Rect rect, Color color);
};

// Opaque: neither the text of a panel beneath nor the garage behind shows through.
inline constexpr Color menu_dark{0.07f, 0.09f, 0.14f, 1.0f};
inline constexpr Color menu_panel{0.12f, 0.17f, 0.26f, 1.0f};
inline constexpr Color menu_accent{0.98f, 0.76f, 0.18f, 1.0f};

}  // namespace bl
