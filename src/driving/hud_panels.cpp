#include <string>
#include <string_view>

#include "driving/canvascontro.h"
#include "driving/game_manager.h"
#include "driving/hud.h"
#include "driving/hud_widgets.h"
#include "platform/text_animation.h"
#include "platform/texture.h"
#include "platform/vehicle.h"

namespace bl {

namespace {
constexpr Rect centre{340, 160, 600, 400};
constexpr Rect full_screen{0, 0, 1280, 720};

// Opaque, so a dialog over another (the next mission over the result) reads on its own.
constexpr Color dialog_colour{0.08f, 0.1f, 0.14f, 1.0f};

// A modal panel with its title: while it shows, clicks reach only what lies on it.
GameObject& modal(Scene& scene, std::string name, GameObject& canvas) {
  GameObject& p = scene.create(std::move(name), &canvas);
  add_modal_shade(p);
  auto& box = p.add_component<Image>();
  box.rect = centre;
  box.color = dialog_colour;
  return p;
}

GameObject& dialog(Scene& scene, std::string name, GameObject& canvas, const char* title) {
  GameObject& p = modal(scene, std::move(name), canvas);
  hud::text(scene, p.name() + "Title", &p, {340, 180, 600, 60}, title, 34);
  return p;
}

void build_menus(Scene& scene, GameObject& canvas, GameManager& gm) {
  GameObject& pause = dialog(scene, "PausePanel", canvas, "Paused");
  hud::button(scene, "ResumeButton", &pause, {440, 245, 400, 50}, "Resume", gm, "Pause_Resume").is_default = true;
  hud::button(scene, "PauseRestartButton", &pause, {440, 305, 400, 50}, "Restart", gm, "Restart_Game");
  hud::button(scene, "PauseMenuButton", &pause, {440, 365, 400, 50}, "Menu", gm, "BackToMainMenu");
  // The steering modes, chosen here as on the driving screen: a choice resumes the drive.
  std::vector<MobileControls*> controls;
  canvas.get_components_in_children<MobileControls>(controls);
  const char* modes[] = {"Buttons", "Tilt", "Wheel"};
  for (int i = 0; i < 3 && !controls.empty(); ++i)
    hud::button(scene, std::string("PauseMode") + modes[i] + "Button", &pause,
                {440.0f + 137.0f * static_cast<float>(i), 440, 126, 44}, modes[i], *controls.front(),
                "SetSteeringMode")
        .on_click.back()
        .arg = Value(i);
  gm.pause_panel = &pause;

  GameObject& quit = dialog(scene, "Quit_panel", canvas, "Quit the game?");
  hud::button(scene, "QuitYesButton", &quit, {400, 400, 220, 70}, "Yes", gm, "Quit_Yes").is_default = true;
  hud::button(scene, "QuitNoButton", &quit, {660, 400, 220, 70}, "No", gm, "Quit");
  gm.quit_panel = &quit;
  // No rate-us popup or unlock box: nothing in a drive would ever open them (the menu has its
  // Rate button and its gift box).
}

// Child 0 of the panel holds the continue button as its own child 0.
void build_refuel(Scene& scene, GameObject& canvas, GameManager& gm) {
  GameObject& fuel = modal(scene, "Fuel_Panel", canvas);
  GameObject& frame = hud::panel(scene, "FuelPanelFrame", &fuel, {390, 250, 500, 280}, {0, 0, 0, 0.3f});
  hud::button(scene, "FuelContinueButton", &frame, {540, 440, 200, 70}, "Continue", gm, "OnClickFuelFill").is_default = true;
  hud::text(scene, "Fuel_PanelTitle", &fuel, {340, 180, 600, 60}, "Refuelling", 34);
  gm.fill_img_on_panel = &hud::gauge(scene, "fill_img_on_panel", &fuel, {440, 300, 400, 30},
                                     {0.95f, 0.7f, 0.1f, 1.0f}, 0.0f);
  hud::button(scene, "FuelVideoButton", &fuel, {440, 350, 400, 60}, "Watch a video: fill now", gm,
              "WatchVideoAdForFreeFuel");
  gm.fuel_panel = &fuel;
}

void build_results(Scene& scene, GameObject& canvas, GameManager& gm) {
  GameObject& win = dialog(scene, "levelComplete", canvas, "Level complete");
  GameObject& stars = scene.create("Stars", &win);
  for (int i = 0; i < 3; ++i)
    gm.stars_objects.push_back(&hud::panel(scene, "Star" + std::to_string(i + 1), &stars,
                                           {490.0f + 110.0f * static_cast<float>(i), 250, 80, 80},
                                           {1.0f, 0.85f, 0.1f, 1.0f}));
  // Under the stars, either side of the middle: the time left and the cash it earned.
  gm.result_time_text = &hud::text(scene, "resultTimeText", &win, {430, 332, 190, 26}, "", 22);
  gm.result_time_text->align = Text::Align::Right;
  gm.result_cash_text = &hud::text(scene, "resultCashText", &win, {660, 332, 190, 26}, "", 22);
  gm.result_cash_text->align = Text::Align::Left;
  hud::button(scene, "NextButton", &win, {360, 460, 170, 70}, "Next", gm, "NextFunc");
  hud::button(scene, "WinReplayButton", &win, {555, 460, 170, 70}, "Replay", gm, "Restart_Game");
  hud::button(scene, "WinMenuButton", &win, {750, 460, 170, 70}, "Menu", gm, "BackToMainMenu");
  hud::button(scene, "ContinueButton", &win, {440, 360, 400, 60}, "Next mission", gm, "Continue_Afterwin");
  // The capped level advance stays on the panel for scene wiring; the buttons use the drive
  // controller's.
  win.add_component<canvascontro>();
  gm.level_complete = &win;

  GameObject& lose = dialog(scene, "levelFailObject", canvas, "Mission failed");
  gm.fail_reason_text = &hud::text(scene, "failReasonText", &lose, {360, 290, 560, 60}, "", 30);
  hud::button(scene, "FailReplayButton", &lose, {400, 420, 220, 70}, "Replay", gm, "Restart_Game");
  hud::button(scene, "FailMenuButton", &lose, {660, 420, 220, 70}, "Menu", gm, "BackToMainMenu");
  gm.level_fail_object = &lose;

  GameObject& desc = dialog(scene, "MissionDescriptionObj", canvas, "Next mission");
  Text& line = hud::text(scene, "MissionDesText", &desc, {380, 250, 520, 160}, "", 24);
  line.object().add_component<TextAnimation>();
  gm.mission_des_text = &line.object();
  hud::button(scene, "DescriptionPlayButton", &desc, {400, 440, 220, 70}, "Play", gm, "NextFunc");
  hud::button(scene, "DescriptionBackButton", &desc, {660, 440, 220, 70}, "Back", gm, "Back_from_desc");
  gm.mission_description_obj = &desc;
}

void build_covers(Scene& scene, GameObject& canvas, GameManager& gm) {
  gm.loading_advert_panel = &hud::panel(scene, "loading_advert_panel", &canvas, full_screen, {0, 0, 0, 0.9f});
  hud::text(scene, "AdvertCoverText", gm.loading_advert_panel, {440, 330, 400, 60}, "Advertisement", 30);
  gm.start_dummy_loading = &hud::panel(scene, "StartDummyLoading", &canvas, full_screen, {0.05f, 0.05f, 0.1f, 1});
  hud::text(scene, "LoadingText", gm.start_dummy_loading, {440, 330, 400, 60}, "Loading...", 34);
  gm.black_screen = &hud::panel(scene, "blackScreen", &canvas, full_screen, {0, 0, 0, 1});
}

// The tutorial's pointers: arrows beside the controls each one names, aimed at them, and its
// caption. The bus is changed in the garage, which the pause button's panel leads to. The
// tutorial component itself is added with the mission behaviours.
struct Arrow {
  const char* pointer;
  Rect rect;
  float degrees;  // clockwise from pointing up
};
constexpr Arrow arrows[] = {
    {"Gas", {1152, 462, 56, 56}, 180},  // above Go, below the engine button
    {"Brake", {995, 496, 60, 60}, 180},
    {"Steer", {65, 496, 60, 60}, 180},  // above Left
    {"Steer", {215, 496, 60, 60}, 180},  // and Right
    {"Reset", {1076, 240, 60, 60}, 90},
    {"Garag", {1136, 5, 60, 60}, 90},  // left of the pause button
    {"Cam", {1076, 400, 60, 60}, 90},  // left of the engine button
};

void build_tutorial_pointers(Scene& scene, GameObject& canvas, GameManager& gm) {
  GameObject& tour = scene.create("_tutorial", &canvas);
  for (const char* name : {"Gas", "Brake", "Steer", "Reset", "Garag", "Cam"}) {
    GameObject& pointer = scene.create(name, &tour);
    for (const Arrow& a : arrows) {
      if (std::string_view(a.pointer) != name) continue;
      GameObject& arrow = hud::panel(scene, pointer.name() + "Arrow" + std::to_string(pointer.children().size()),
                                     &pointer, a.rect, {0.2f, 0.9f, 1.0f, 1.0f});
      auto* image = arrow.get_component<Image>();
      image->texture = ui_image_ahead("arrow");
      image->rotation = a.degrees;
      arrow.add_component<Animation>();
    }
    pointer.hide();
  }
  GameObject& caption = hud::panel(scene, "TextObj", &tour, {340, 400, 600, 60});
  hud::text(scene, "TutorialText", &caption, {340, 400, 600, 60}, "", 24).object().add_component<TextAnimation>();
  caption.hide();
  tour.hide();
  gm.tutorial = &tour;
}
}  // namespace

void build_driving_panels(Scene& scene, GameObject& canvas, GameManager& gm) {
  // Drawing order is creation order: the tutorial's pointers lie under every dialog, and the
  // covers over everything.
  build_tutorial_pointers(scene, canvas, gm);
  build_menus(scene, canvas, gm);
  build_refuel(scene, canvas, gm);
  build_results(scene, canvas, gm);
  build_covers(scene, canvas, gm);
  for (GameObject* p : {gm.pause_panel, gm.quit_panel, gm.fuel_panel, gm.level_complete, gm.level_fail_object,
                        gm.mission_description_obj, gm.loading_advert_panel, gm.start_dummy_loading, gm.black_screen})
    p->hide();
}

}  // namespace bl
