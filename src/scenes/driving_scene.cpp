#include "scenes/driving_scene.h"

#include "scenes/placeholder_panel.h"

namespace bl {

void build_driving_scene(Scene& scene) { build_placeholder_panel(scene, "GamePlay", "Drive"); }

}  // namespace bl
