#pragma once
// Small builders for the driving screen's widgets: every object is named like the field or
// role it serves, so scripts and tools find it by name.
#include <string>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace bl::hud {

// A coloured backdrop (an Image) at `rect`.
GameObject& panel(Scene& scene, std::string name, GameObject* parent, Rect rect,
                  Color color = {0.08f, 0.1f, 0.14f, 0.85f});
Text& text(Scene& scene, std::string name, GameObject* parent, Rect rect, std::string value,
           float size = 24.0f);
// A fill bar (0..1 from the left).
Image& gauge(Scene& scene, std::string name, GameObject* parent, Rect rect, Color color, float fill = 1.0f);
// A button bound to a named operation of `target`.
Button& button(Scene& scene, std::string name, GameObject* parent, Rect rect, std::string label,
               Component& target, OpName op);
// An icon with two children: 0 the "off" look (shown) and 1 the "on" look (hidden).
GameObject& two_state_icon(Scene& scene, std::string name, GameObject* parent, Rect rect, Color on);

}  // namespace bl::hud
