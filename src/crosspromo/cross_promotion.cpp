/*
 * Puts the cross-promotion components on scene objects. A banner view keeps its image, button and
 * handler on one object, because the handler looks for its Image there when it awakes.
 */
#include "crosspromo/cross_promotion.h"

#include "crosspromo/ias_handler.h"
#include "crosspromo/ias_manager.h"
#include "platform/scene.h"

namespace bl {

IAS_Manager& add_cross_promotion(Scene& scene, GameObject* parent) {
  return scene.create("IAS_Manager", parent).add_component<IAS_Manager>();
}

IAS_Handler& add_banner_view(Scene& scene, GameObject* parent, std::string name, int bannerID, bool backscreen,
                             Rect rect) {
  GameObject& view = scene.create(std::move(name), parent);
  auto& image = view.add_component<Image>();
  image.rect = rect;
  auto& button = view.add_component<Button>();
  button.rect = rect;
  button.color = {1, 1, 1, 0};  // the banner itself is the button
  auto& handler = view.add_component<IAS_Handler>();
  handler.bannerID = bannerID;
  handler.backscreen_ad = backscreen;
  // Bound by name: the text must match the op that IAS_Handler registers.
  button.bind(handler, "FncBtnPress");
  return handler;
}

}  // namespace bl
