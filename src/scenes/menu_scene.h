#pragma once
// Scene 0: the menu.
namespace bl {

class Scene;

void build_menu_scene(Scene& scene);

}  // namespace bl
