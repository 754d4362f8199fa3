// The level choice: 20 level buttons with lock overlays (a locked level's overlay explains why
// it is locked), the mission description with its play button, the free drive, and the
// "last played" badge of the level that "levels" holds.
#include <array>
#include <string>

#include "crosspromo/cross_promotion.h"
#include "frontend/levelselection.h"
#include "frontend/main_menu.h"
#include "frontend/parking_levels_locking.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/engine.h"
#include "platform/text_animation.h"
#include "platform/texture.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "scenes/game_data.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_widgets.h"

namespace bl {

namespace {

constexpr int level_count = mission_level_count;

void add_image(Scene& scene, GameObject& parent, std::string name, Rect rect, const char* picture, Color color) {
  auto& image = scene.create(std::move(name), &parent).add_component<Image>();
  image.rect = rect;
  image.texture = ui_image(picture);
  image.color = color;
}


}  // namespace

void build_level_choice(MenuWidgets& w, MainMenu& menu, GameObject& canvas) {
  Scene& scene = w.scene;
  // The mode choice: a free drive, or the missions. It stands above PLAY, which opens it, so a
  // second click on PLAY lands on the shade and not on Back.
  GameObject& modes = w.dialog(canvas, "level_Panel", Rect{390, 100, 500, 330}, menu_panel);
  menu.level_panel = &modes;
  w.label(modes, "Mode_title", Rect{410, 115, 460, 60}, "How do you want to drive?", 32);
  w.button(modes, "ModeFree_button", Rect{440, 190, 400, 70}, "Free drive", menu, "Free_Mode");
  w.button(modes, "ModeMissions_button", Rect{440, 275, 400, 70}, "Missions", menu, "Open_Level_Panel");
  w.button(modes, "ModeBack_button", Rect{540, 358, 200, 56}, "Back", menu, "Back_To_Garage");

  GameObject& panel = w.panel(canvas, "levelCount_Panel", Rect{0, 0, 1280, 720}, menu_dark, false);
  menu.level_count_panel = &panel;
  auto& choice = panel.add_component<Levelselection>();

  choice.level_text_object = &w.label(panel, "level_Text_Object", Rect{340, 24, 600, 60}, "Choose a mission", 40).object();
  Text& hint = w.label(panel, "Unlock_first_object", Rect{240, 24, 800, 60}, "", 30);
  hint.object().add_component<TextAnimation>().set_text("Win the missions in order to unlock the next one.");
  hint.object().hide();
  choice.unlock_first_object = &hint.object();

  // The badge of the level last chosen: ParkingLevelsLocking shows the one that "levels" names.
  GameObject& last_played = scene.create("ParkingLevelsLocking");
  auto& badges = last_played.add_component<ParkingLevelsLocking>();

  for (int level = 1; level <= level_count; ++level) {
    const int i = level - 1;
    const float x = 150.0f + static_cast<float>(i % 5) * 200.0f;
    const float y = 110.0f + static_cast<float>(i / 5) * 110.0f;
    const std::string n = std::to_string(level);
    Button& b = w.button(panel, "Level_" + n, Rect{x, y, 170, 90}, "Level " + n, choice, "Goto_Level_X", level);
    b.interactable = false;
    choice.buttons_all.push_back(&b);
    GameObject& badge = w.panel(b.object(), "LastPlayed_" + n, Rect{x, y + 70, 170, 20}, menu_accent);
    badge.hide();
    badges.level_objects.push_back(&badge);
    // A locked level's overlay takes the tap: it says why the mission cannot be played yet.
    // Locked, the tile keeps its number beside a lock.
    Button& lock = w.button(b.object(), "Lock_" + n, Rect{x, y, 170, 90}, n, menu, "NextError");
    lock.bind(choice, "OPS");
    lock.color = Color{0.25f, 0.25f, 0.3f, 1.0f};  // opaque: the tile's own label does not show through
    add_image(scene, lock.object(), "LockIcon_" + n, Rect{x + 12, y + 25, 40, 40}, "lock", {0.8f, 0.82f, 0.86f, 1});
    // Won, three stars above the number on a dark strip (gold on the gold tile would not
    // read), gold for each one earned; the last-played badge keeps the tile's foot.
    if (const int stars = keys::get_level_stars(scene.engine().store(), level); stars > 0) {
      GameObject& strip = w.panel(b.object(), "LevelStars_" + n, Rect{x + 43, y + 5, 84, 26}, Color{0.1f, 0.12f, 0.16f, 0.9f});
      for (int k = 0; k < 3; ++k)
        add_image(scene, strip, "LevelStar_" + n + "_" + std::to_string(k + 1), Rect{x + 48 + 25.0f * k, y + 7, 22, 22},
                  k < stars ? "star" : "star_empty", k < stars ? Color{1.0f, 0.82f, 0.15f, 1} : Color{1, 1, 1, 0.9f});
    }
    choice.locks.push_back(&lock.object());
    choice.mission_descriptions.emplace_back(mission_descriptions[static_cast<std::size_t>(i)]);
  }

  w.button(panel, "FreeDrive_button", Rect{780, 580, 220, 80}, "Free drive", menu, "Free_Mode");
  w.button(panel, "LevelBack_button", Rect{280, 580, 220, 80}, "Back", menu, "Back_To_Garage");
  // The third screen's cross-promotion banner, between the two buttons.
  add_banner_view(scene, &panel, "LevelsBanner", 3, false, Rect{520, 584, 240, 72});

  // A dialog over the level list: the tiles beneath wait until it is answered.
  GameObject& description = w.dialog(panel, "MissionDescriptionObj", Rect{340, 160, 600, 400}, menu_panel);
  choice.mission_description_obj = &description;
  Text& words = w.label(description, "MissionDesText", Rect{370, 190, 540, 220}, "", 28);
  words.object().add_component<TextAnimation>();
  choice.mission_des_text = &words.object();
  w.button(description, "MissionPlay_button", Rect{660, 460, 240, 80}, "Play", menu, "Level_Mode_Play");
  w.button(description, "MissionBack_button", Rect{380, 460, 240, 80}, "Back", choice, "Back");

  GameObject& error = w.dialog(canvas, "nextMissionError", Rect{340, 280, 600, 160}, Color{0.45f, 0.1f, 0.1f, 1.0f});
  Text& error_words = w.label(error, "errorText", Rect{360, 300, 560, 120}, "", 28);
  error_words.object().add_component<TextAnimation>();
  menu.next_mission_error = &error;
  menu.error_text = &error_words.object();
}

}  // namespace bl
