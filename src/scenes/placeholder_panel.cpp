/*
 * Creates a canvas with a single child object whose text component shows the given title in a
 * fixed rectangle.
 */
#include "scenes/placeholder_panel.h"

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace bl {

void build_placeholder_panel(Scene& scene, const char* panel, const char* title) {
  GameObject& canvas = scene.create("Canvas");
  canvas.add_component<Canvas>();
  GameObject& p = scene.create(panel, &canvas);
  auto& text = p.add_component<Text>();
  text.text = title;
  text.rect = Rect{440, 300, 400, 120};
}

}  // namespace bl
