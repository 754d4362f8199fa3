// The menu's side of the mode and level choice: opening the level panel, the locked-mission
// message, and the two ways into the driving scene (free drive and the chosen mission level).
#include "frontend/main_menu.h"
#include "platform/store.h"
#include "platform/text_animation.h"
#include "progress/keys.h"

namespace bl {

void MainMenu::level_mode_open() {
  click(0.75f);
  show_level_list();
}

void MainMenu::show_level_list() {
  set_shown(level_panel, false);
  set_shown(level_count_panel, true);
  set_shown(main_menu_panel, false);
  set_shown(ias_image, false);
  set_shown(play_button, false);
  set_orbit_camera(false);
}

void MainMenu::open_level_panel() {
  click(0.75f);
  overlay_then("Level_Panel", 0.5);
}

void MainMenu::level_panel_open() {
  level_mode_open();
  set_shown(ias_image, false);
  set_shown(gift_panel, false);
  set_shown(buy_panel, false);
}

void MainMenu::free_mode() {
  click(0.75f);
  reopen = Reopen::Modes;
  enter_driving_scene();
}

void MainMenu::level_mode_play() {
  click(0.75f);
  reopen = Reopen::Levels;
  enter_driving_scene();
  // Written in the same call, so the driving scene (let in at the end of this frame at the
  // earliest) always finds mission mode.
  keys::level_mode.set(store(), 1);
}

void MainMenu::next_error() {
  set_shown(next_mission_error, true);
  if (error_text) {
    if (auto* anim = error_text->get_component<TextAnimation>()) {
      anim->set_text("Please complete the previous mission to unlock this mission.");
      anim->play();
    }
  }
  invoke("OffError", 3.0);
}

void MainMenu::off_error() { set_shown(next_mission_error, false); }

}  // namespace bl
