#include "scenes/menu_scene.h"

#include "ads/ad_objects.h"
#include "crosspromo/cross_promotion.h"
#include "crosspromo/ias_manager.h"
#include "frontend/main_menu.h"
#include "frontend/options_screen.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/game_data.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_widgets.h"
#include "scenes/options_panel.h"

namespace bl {

namespace {

// The game's own page in the app store; the rate button opens it.

}  // namespace

void build_menu_scene(Scene& scene) {
  // The ad manager comes first: every later scene keeps the first one.
  AdObjects ads = add_ad_objects(scene);

  GameObject& menu_object = scene.create("MainMenu");
  menu_object.add_component<AudioSource>();
  MainMenu& menu = menu_object.add_component<MainMenu>();
  menu.store_page_url = store_page_url;
  menu.button_sound = scene.engine().audio().clip("button_sound");

  // Cross-promotion for the menu's banners; it lives as long as the menu scene. Each screen
  // that shows a main banner (1 the main menu, 2 the gift panel, 3 the level list) keeps its
  // rotation, so every fetch shows that screen's next game; the exit dialog shows the
  // backscreen set.
  IAS_Manager& promotion = add_cross_promotion(scene);
  promotion.isAd1 = promotion.isAd2 = promotion.isAd3 = true;

  MenuWidgets w{scene};
  build_garage_stage(w, menu);

  GameObject& canvas = scene.create("Canvas");
  canvas.add_component<Canvas>();
  build_main_menu_panel(w, menu, canvas);
  build_menu_tour(w, menu, canvas);
  build_garage_panels(w, menu, canvas);
  build_level_choice(w, menu, canvas);
  build_gift_panel(w, menu, canvas);
  build_menu_screens(w, menu, canvas);
  // The options screen, over every menu panel, opened by a button on the main menu.
  OptionsScreen& options = build_options_panel(scene, canvas);
  if (menu.main_menu_panel)
    w.button(*menu.main_menu_panel, "Options_button", Rect{1020, 92, 220, 50}, "Options", options, "Open");

  // The consent panel goes over everything else until it has been answered.
  GameObject& consent_canvas = scene.create("ConsentOverlay");
  consent_canvas.add_component<Canvas>();
  for (GameObject* o : {ads.ad_panel, ads.consent_panel})
    if (o) o->set_parent(&consent_canvas);
}

}  // namespace bl
