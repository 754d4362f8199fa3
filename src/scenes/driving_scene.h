#pragma once
// Scene 1, "GamePlay": the drive.
namespace bl {

class Scene;

void build_driving_scene(Scene& scene);

}  // namespace bl
