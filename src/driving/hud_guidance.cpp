// The guidance widgets on the driving HUD: the arrow with the distance at the top of the screen
// and the target message under the stop sign, clear of every control.
#include "driving/game_manager.h"
#include "driving/hud.h"
#include "driving/hud_widgets.h"
#include "driving/route_guide.h"
#include "platform/minimap.h"

namespace bl {

RouteGuide& build_route_guide(Scene& scene, GameManager& gm, const TrafficMap* roads) {
  GameObject& holder = scene.create("RouteGuide");
  auto& guide = holder.add_component<RouteGuide>();
  if (roads) guide.set_roads(*roads);
  if (!gm.game_play) return guide;

  // The arrow with the distance beside it, in one row that clears the stop's "Park here" sign.
  GameObject& panel = hud::panel(scene, "GuidePanel", gm.game_play, {575, 96, 130, 58}, {0.08f, 0.1f, 0.14f, 0.7f});
  guide.guide_panel = &panel;
  GameObject& arrow = scene.create("GuideArrow", &panel);
  auto& image = arrow.add_component<Image>();
  image.rect = {580, 99, 52, 52};
  image.texture = ui_image_ahead("arrow");
  image.color = {0.35f, 0.95f, 0.45f, 1};
  guide.arrow = &image;
  guide.distance_text = &hud::text(scene, "GuideDistance", &panel, {632, 96, 70, 58}, "", 20);
  panel.hide();

  GameObject& message = hud::panel(scene, "TargetMessage", gm.game_play, {440, 232, 400, 46});
  hud::text(scene, "TargetMessageText", &message, {440, 232, 400, 46}, "", 24);
  message.hide();
  guide.target_message = &message;

  if (gm.mini_map)
    if (GameObject* canvas = gm.mini_map->child(1))
      if (GameObject* view = canvas->child(0)) guide.map_view = view->get_component<MinimapView>();
  return guide;
}

}  // namespace bl
