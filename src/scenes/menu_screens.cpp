// Screens over the menu: the guided tour (under the panels), the instruction screen, the start screen, the exit
// dialog and the three loading overlays (created last, so they are drawn on top).
#include <array>
#include <string>

#include "crosspromo/cross_promotion.h"
#include "frontend/main_menu.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_widgets.h"

namespace bl {

namespace {

// One step of the guided tour: its hint (a child of "instructionPanel") and the arrow that
// points at the button it explains.
struct TourStep {
  const char* arrow;
  // Canvas coordinates that centre the arrow over its button: giftArrow's middle is 900 + 120 / 2
  // = 960, the same as the Gift button's 860 + 200 / 2. If a button moves in the main menu, its
  // arrow has to move here too.
  Rect arrow_rect;
  const char* hint;
};
const std::array<TourStep, 4> tour{{
    {"giftArrow", {900, 548, 120, 40}, "Open the gift box for free cash."},
    {"garageArrow", {240, 548, 120, 40}, "Buy new buses in the garage."},
    {"levelArrow", {680, 548, 120, 40}, "Choose a mission, or drive freely around the city."},
    {"playArrow", {580, 395, 120, 40}, "Press play to start."},
}};

// Makes a hidden screen over the whole canvas with its words in the middle (340 + 600 / 2 = 640,
// 320 + 80 / 2 = 360). The name is copied into the panel, not moved, because the label's name is
// still built from it.
GameObject& overlay(MenuWidgets& w, GameObject& canvas, std::string name, const char* words) {
  GameObject& o = w.panel(canvas, name, Rect{0, 0, 1280, 720}, menu_dark, false);
  w.label(o, name + "_text", Rect{340, 320, 600, 80}, words, 40);
  return o;
}

}  // namespace

void build_menu_tour(MenuWidgets& w, MainMenu& menu, GameObject& canvas) {
  Scene& scene = w.scene;
  GameObject& tour_panel = scene.create("instructionPanel", &canvas);
  menu.instruction_panel_tour = &tour_panel;
  // Paired with the tour table by index, so both need the same order and length; a fifth step
  // without a fifth field would read past the end of this array.
  ObjectRef* arrows[] = {&menu.gift_arrow, &menu.garage_arrow, &menu.level_arrow, &menu.play_arrow};
  for (std::size_t i = 0; i < tour.size(); ++i) {
    Text& hint = w.label(tour_panel, std::string("Tour_hint_") + std::to_string(i + 1), Rect{340, 100, 600, 60},
                         tour[i].hint, 30);
    hint.object().hide();
    // The arrow is a child of the canvas, not of the tour panel, so showing or hiding that panel
    // does not affect it.
    GameObject& arrow = w.panel(canvas, tour[i].arrow, tour[i].arrow_rect, menu_accent, false);
    w.label(arrow, std::string(tour[i].arrow) + "_text", tour[i].arrow_rect, "v", 30);
    *arrows[i] = &arrow;
  }
  // The hints are hidden one by one as well, so showing this panel alone brings up no words.
  tour_panel.hide();
}

void build_menu_screens(MenuWidgets& w, MainMenu& menu, GameObject& canvas) {
  GameObject& instruction = w.panel(canvas, "instruction_Panel", Rect{0, 0, 1280, 720}, menu_dark, false);
  w.label(instruction, "Instruction_title", Rect{240, 100, 800, 70}, "How to play", 44);
  w.label(instruction, "Instruction_text", Rect{240, 200, 800, 240},
          "Drive your bus through the city, stop at the bus stops to let the passengers on, and "
          "bring them to the terminal in time. Earn cash to buy bigger buses.",
          28);
  w.button(instruction, "StartGame_button", Rect{490, 500, 300, 90}, "Continue", menu, "Start_Game").is_default = true;
  menu.instruction_panel = &instruction;

  GameObject& start = w.panel(canvas, "startpanel", Rect{0, 0, 1280, 720}, Color{0.95f, 0.76f, 0.18f, 1}, false);
  w.label(start, "Start_title", Rect{340, 260, 600, 120}, "busline", 80);
  w.label(start, "Start_loading", Rect{440, 420, 400, 50}, "Loading...", 30);
  w.label(start, "Start_skip", Rect{340, 480, 600, 40}, "Click or press a key to go on", 24);
  w.button(start, "HowToPlay_button", Rect{530, 560, 220, 60}, "How to play", menu, "How_To_Play");
  menu.startpanel = &start;

  GameObject& quit = w.dialog(canvas, "Quit_panel", Rect{290, 150, 700, 340}, menu_panel);
  w.label(quit, "Quit_text", Rect{310, 165, 660, 60}, "Do you want to leave the game?", 32);
  w.button(quit, "QuitYes_button", Rect{400, 240, 220, 80}, "Yes", menu, "Quit_Yes").is_default = true;
  // Bound to the same operation as the main menu's Exit button, so a change to Quit reaches both.
  w.button(quit, "QuitNo_button", Rect{660, 240, 220, 80}, "No", menu, "Quit");
  // Before leaving, a row of the publisher's other games: the backscreen banners.
  w.label(quit, "MoreGames_title", Rect{310, 345, 660, 36}, "More games", 26);
  // The loop counter is both the banner's number and its column: left edges are 315, 535 and 755,
  // and the last ends at 965, inside the dialog's right edge at 990.
  for (int i = 1; i <= 3; ++i)
    add_banner_view(w.scene, &quit, "MoreGames_" + std::to_string(i), i, true,
                    Rect{315.0f + 220.0f * static_cast<float>(i - 1), 395, 210, 63});
  menu.quit_panel = &quit;

  menu.loading_panel = &overlay(w, canvas, "LoadingPanel", "Loading...");
  menu.loading_advert_panel = &overlay(w, canvas, "loading_advert_panel", "Advertisement");
  // A different field from loading_panel despite the spelling; swapping the two compiles but shows
  // the wrong words.
  menu.laoding_panel = &overlay(w, canvas, "Laoding_panel", "Loading the city...");
}

}  // namespace bl
