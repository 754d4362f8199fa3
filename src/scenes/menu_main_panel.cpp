// The main menu: title, cash, the banner, the play button and the row of garage, level and gift
// buttons, and the sound, rate and exit buttons.
#include "ads/banner_safe_area.h"
#include "crosspromo/cross_promotion.h"
#include "crosspromo/ias_handler.h"
#include "frontend/main_menu.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_widgets.h"

namespace bl {

namespace {

// The main menu's cross-promotion banner: the first banner of the main set.
GameObject& banner_view(MenuWidgets& w, GameObject& parent) {
  return add_banner_view(w.scene, &parent, "iasImage", 1, false, Rect{40, 150, 320, 180}).object();
}

}  // namespace

void build_main_menu_panel(MenuWidgets& w, MainMenu& menu, GameObject& canvas) {
  GameObject& panel = w.scene.create("MainMenuPanel", &canvas);
  menu.main_menu_panel = &panel;
  w.label(panel, "Title_text", Rect{440, 20, 400, 70}, "busline", 52);
  GameObject& cash = w.panel(panel, "Cash_frame", Rect{1020, 24, 220, 56}, menu_dark);
  menu.cash_text_fo_main_menu = &w.label(cash, "Cash_textFoMainMenu", Rect{1030, 30, 200, 44}, "100", 30);

  // Wide enough for "Sound off" on one line.
  menu.sound_button = &w.button(panel, "Sound_button", Rect{40, 24, 160, 56}, "Sound on", menu, "SoundSetting");
  w.button(panel, "Rate_button", Rect{215, 24, 110, 56}, "Rate", menu, "Rate_us");
  w.button(panel, "Exit_button", Rect{340, 24, 110, 56}, "Exit", menu, "Quit");

  menu.ias_image = &banner_view(w, panel);
  menu.play_button = &w.button(panel, "playButton", Rect{490, 440, 300, 100}, "PLAY", menu, "Start_Play").object();

  // The bottom row moves up out of the advert banner's way while one shows.
  GameObject& row = w.scene.create("MainMenuRow", &panel);
  row.add_component<BannerSafeArea>();
  w.button(row, "Buses_button", Rect{200, 610, 200, 70}, "Buses", menu, "Buy_Player");
  w.button(row, "Showroom_button", Rect{420, 610, 200, 70}, "My buses", menu, "Show_Player");
  // The mode choice opens on the button's own wiring, with the click of the panel it opens.
  Button& drive = w.button(row, "Drive_button", Rect{640, 610, 200, 70}, "Drive", menu, "GetBoxSound");
  drive.listeners.push_back([&menu] {
    if (menu.level_panel) menu.level_panel->show();
  });
  w.button(row, "OpenGift_button", Rect{860, 610, 200, 70}, "Gift", menu, "Open_Gift_Panel");
}

}  // namespace bl
