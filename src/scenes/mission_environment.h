#pragma once
// The environment of one mission level (its route, stops, checkpoints and finish), built into the
// driving scene.
namespace bl {

class GameObject;
class Scene;

// The level's environment root, or null for free drive / no such level.
GameObject* build_mission_environment(Scene& scene, int level);

}  // namespace bl
