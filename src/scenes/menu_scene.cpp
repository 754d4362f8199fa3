#include "scenes/menu_scene.h"

#include "ads/ad_objects.h"
#include "scenes/placeholder_panel.h"

namespace bl {

void build_menu_scene(Scene& scene) {
  add_ad_objects(scene);  // first: the ad manager is the scene's first object
  build_placeholder_panel(scene, "StartPanel", "busline");
}

}  // namespace bl
