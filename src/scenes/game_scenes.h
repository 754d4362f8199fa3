#pragma once
// The game's two scenes: 0, the menu, and 1, "GamePlay", the driving scene.
namespace bl {

class SceneManager;

void register_game_scenes(SceneManager& scenes);

}  // namespace bl
