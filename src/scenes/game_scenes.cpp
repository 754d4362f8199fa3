/*
 * Ties scene 0 to a direct builder and scene 1 to one returning build steps.
 */
#include "scenes/game_scenes.h"

#include "platform/scene.h"
#include "scenes/driving_scene.h"
#include "scenes/menu_scene.h"

namespace bl {

void register_game_scenes(SceneManager& scenes) {
  scenes.register_scene(0, "Menu", build_menu_scene);
  scenes.register_prepared_scene(1, "GamePlay", prepare_driving_scene);
}

}  // namespace bl
