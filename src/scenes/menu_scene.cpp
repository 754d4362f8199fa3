#include "scenes/menu_scene.h"

#include "scenes/placeholder_panel.h"

namespace bl {

void build_menu_scene(Scene& scene) { build_placeholder_panel(scene, "StartPanel", "busline"); }

}  // namespace bl
