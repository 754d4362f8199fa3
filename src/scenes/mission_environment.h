#pragma once
// The environment of one mission level (its route, stops, checkpoints and finish), built into the
// driving scene from the level's file, and the drive's other behaviours: the tutorial, the
// camera's drawing distances, the countdown display and the passengers leaving at each finish.
#include <string_view>

namespace bl {

class Component;
class GameManager;
class GameObject;
class Scene;
struct Template;

struct LevelFile;

// The level's environment root, or null for free drive / no such level.
GameObject* build_mission_environment(Scene& scene, int level);
// The same from the level's file, read ahead.
GameObject* build_mission_environment(Scene& scene, int level, const LevelFile& file);

// Game components a level file may name, made on `object`; null for a class it does not know.
Component* make_mission_component(GameObject& object, std::string_view class_name);

// After the HUD and panels exist: the tutorial component on the controller's tutorial object,
// the main camera's per-layer drawing distances, the countdown display of the level's countdown
// zones and a finishWalk template per level.
void add_drive_behaviours(Scene& scene, GameManager& gm);

// The passengers who leave the bus at the finish of `level` (1 ... 20).
const Template& finish_walk_for_level(int level);

}  // namespace bl
