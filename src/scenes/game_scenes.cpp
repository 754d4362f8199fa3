#include "scenes/game_scenes.h"

#include "platform/scene.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace bl {

namespace {
// Stand-ins until the menu and the driving scene are assembled: a named panel each, so the
// scene flow can be played and tested.
void build_placeholder(Scene& scene, const char* panel, const char* title) {
  GameObject& canvas = scene.create("Canvas");
  canvas.add_component<Canvas>();
  GameObject& p = scene.create(panel, &canvas);
  auto& text = p.add_component<Text>();
  text.text = title;
  text.rect = Rect{440, 300, 400, 120};
}
}  // namespace

void register_game_scenes(SceneManager& scenes) {
  scenes.register_scene(0, "Menu", [](Scene& s) { build_placeholder(s, "StartPanel", "busline"); });
  scenes.register_scene(1, "GamePlay", [](Scene& s) { build_placeholder(s, "GamePlay", "Drive"); });
}

}  // namespace bl
