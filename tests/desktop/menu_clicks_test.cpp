// Real clicks on the game's own menu: a shown dialog takes every click, so nothing beneath it
// can be pressed.
#include "desktop/desktop_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/ad_network.h"
#include "platform/ui_layout.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "support/ui_probe.h"
#include "engine/scene_runtime.h"

namespace bl::test {
namespace {

std::string read_file(const std::filesystem::path& file) {
  std::ostringstream s;
  s << std::ifstream(file).rdbuf();
  return s.str();
}

class MenuClicksTest : public DesktopTest {
 protected:
  // The menu of a second start (consent given), past its start and instruction screens.
  void start_at_main_menu(std::map<std::string, std::string> options = {}) {
    start_game(
        [](App& app) {
          app.store().set_int("PolicyCheck", 1);
          app.store().set_int("tutorial", 1);
        },
        std::move(options));
    frames(2);
    Component* menu = nullptr;
    for (auto& c : object("MainMenu").components())
      if (c->call("Start_panel_off")) menu = c.get();
    ASSERT_TRUE(menu);
    menu->call("Start_Main");
    frames(2);
  }
  GameObject& object(std::string_view name) {
    GameObject* o = app().scenes().current().find(name);
    if (!o) ADD_FAILURE() << "no " << name;
    return *o;
  }
  Vec2 middle(std::string_view name) {
    const Rect& r = object(name).get_component<Button>()->rect;
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
};

TEST_F(MenuClicksTest, TheExitDialogTakesEveryClickUntilItIsAnswered) {
  start_at_main_menu();
  click(middle("Exit_button"));
  frames(1);
  ASSERT_TRUE(object("Quit_panel").showing());

  for (const char* beneath : {"Buses_button", "Showroom_button", "Drive_button", "Sound_button"}) {
    click(middle(beneath));
    frames(1);
    EXPECT_FALSE(object("LoadingPanel").showing()) << beneath << " was pressed through the dialog";
  }
  EXPECT_TRUE(object("Quit_panel").showing());
  EXPECT_FALSE(object("buy_Panel").showing());

  click(middle("QuitNo_button"));
  frames(1);
  EXPECT_FALSE(object("Quit_panel").showing());
  click(middle("Buses_button"));
  frames(1);
  EXPECT_TRUE(object("LoadingPanel").showing()) << "with the dialog gone the menu answers again";
}

// The F1 help over the menu: a press on it is the help's own (PLAY beneath it stays unpressed),
// and its X closes it.
TEST_F(MenuClicksTest, TheHelpWindowTakesItsClicksAndItsXClosesIt) {
  start_at_main_menu();
  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.sym = SDLK_F1;
  push(f1);
  frames(2);
  ASSERT_TRUE(desktop().help_shown());
  click(middle("playButton"));
  frames(2);
  EXPECT_FALSE(object("level_Panel").showing()) << "PLAY was pressed through the help";
  ASSERT_TRUE(desktop().help_shown());

  // The click's own events carry the pointer to the help's UI.
  const Rect r = desktop().help_rect();
  const Vec2 close{r.x + r.w - 16.0f, r.y + 12.0f};
  click(desktop().viewport().to_reference(close));
  frames(3);
  EXPECT_FALSE(desktop().help_shown());
}

// PLAY's mode choice stands clear of PLAY: a second click there lands on the dialog's shade,
// not on one of its buttons.
TEST_F(MenuClicksTest, ASecondClickOnPlayLeavesTheModeChoiceOpen) {
  start_at_main_menu();
  click(middle("playButton"));
  frames(120);
  ASSERT_TRUE(object("level_Panel").showing());
  click(middle("playButton"));
  frames(120);
  EXPECT_TRUE(object("level_Panel").showing());
  EXPECT_FALSE(object("levelCount_Panel").showing());
}

TEST_F(MenuClicksTest, TheOptionsScreenOpensFromTheMenuAndItsStepsReachTheWindowAndTheFile) {
  start_at_main_menu({{"max-fps", ""}});  // no --max-fps: the player's frame cap paces the window
  EXPECT_DOUBLE_EQ(desktop().frame_cap(), 60.0);
  click(middle("Options_button"));
  frames(1);
  ASSERT_TRUE(object("OptionsPanel").showing());
  click(middle("Buses_button"));  // beneath the screen: nothing happens
  frames(1);
  EXPECT_FALSE(object("LoadingPanel").showing());

  click(middle("OptionPrev_5"));  // the frame cap: 60 -> 30, applied from the next frame on
  frames(2);
  EXPECT_EQ(object("OptionValue_5").get_component<Text>()->text, "30 fps");
  EXPECT_DOUBLE_EQ(desktop().frame_cap(), 30.0);
  click(middle("OptionNext_14"));  // the colour-safe HUD on
  frames(1);
  EXPECT_TRUE(app().options().colour_safe_hud);
  EXPECT_NE(read_file(dir() / "options.json").find("\"frame_cap\": 30"), std::string::npos);

  click(middle("OptionsBackButton"));
  frames(1);
  EXPECT_FALSE(object("OptionsPanel").showing());
  EXPECT_TRUE(object("MainMenuPanel").showing());
}

// The menu's banner is loaded at start. Whatever screen is open, no button that can be pressed
// lies under it, and the bottom row it would cover answers above it.
TEST_F(MenuClicksTest, NoButtonOfTheMenuLiesUnderTheBanner) {
  start_at_main_menu();
  for (int i = 0; i < 180 && app().ads().visible_banners().empty(); ++i) frames(1);
  ASSERT_EQ(app().ads().visible_banners().size(), 1u);
  frames(1);
  auto under_banner = [&] { return buttons_under_banners(app()); };
  EXPECT_EQ(under_banner(), "") << "the main view";
  click(middle("Options_button"));
  frames(1);
  EXPECT_EQ(under_banner(), "") << "the options";
  click(middle("OptionsKeysButton"));
  frames(1);
  EXPECT_EQ(under_banner(), "") << "the keys";
  click(middle("KeysBackButton"));
  frames(1);
  click(middle("OptionsBackButton"));
  frames(1);
  ASSERT_TRUE(object("MainMenuPanel").showing());
  click(middle("Drive_button"));
  frames(1);
  EXPECT_TRUE(object("level_Panel").showing()) << "the row's button answers where it is drawn";
}

SDL_Event key_event(SDL_Keycode code, Uint32 type = SDL_KEYDOWN) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = code;
  return e;
}

TEST_F(MenuClicksTest, AKeyIsReboundThroughItsPromptAndClashesAreShown) {
  start_at_main_menu();
  click(middle("Options_button"));
  frames(1);
  click(middle("OptionsKeysButton"));
  frames(1);
  ASSERT_TRUE(object("KeysPanel").showing());
  auto value = [&](int action) { return object("KeyValue_" + std::to_string(action)).get_component<Text>()->text; };
  EXPECT_EQ(value(6), "H");

  click(middle("KeyChange_6"));  // the horn
  frames(1);
  EXPECT_EQ(object("KeyPrompt").get_component<Text>()->text,
            "Press a key or a gamepad button for Horn (Escape cancels)");
  push(key_event(SDLK_j));
  frames(1);
  EXPECT_EQ(value(6), "J");
  EXPECT_EQ(object("KeyPrompt").get_component<Text>()->text, "");
  push(key_event(SDLK_j));  // the prompt is over: J is the horn now, and H does nothing
  frames(1);
  EXPECT_TRUE(app().input().key_held(Key::H));
  push(key_event(SDLK_j, SDL_KEYUP));
  frames(1);

  click(middle("KeyChange_4"));  // the brake onto the same key: both rows say so
  frames(1);
  push(key_event(SDLK_j));
  frames(1);
  EXPECT_EQ(value(4), "J  (also Horn)");
  EXPECT_EQ(value(6), "J  (also Brake)");
  click(middle("KeyChange_4"));  // Escape cancels a prompt, and the menu does not see it
  frames(1);
  push(key_event(SDLK_ESCAPE));
  frames(1);
  EXPECT_EQ(value(4), "J  (also Horn)");
  EXPECT_FALSE(object("Quit_panel").showing());
  EXPECT_NE(read_file(dir() / "options.json").find("\"Horn\": \"J\""), std::string::npos);

  // A gamepad button through the same prompt: the horn onto the brake's A, both shown.
  auto button = [&](int action) { return object("ButtonValue_" + std::to_string(action)).get_component<Text>()->text; };
  EXPECT_EQ(button(6), "Y");
  EXPECT_EQ(button(0), "-");  // the triggers drive on
  click(middle("KeyChange_6"));
  frames(1);
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  push(pad);
  frames(1);
  EXPECT_EQ(button(6), "A  (also Brake)");
  EXPECT_EQ(button(4), "A  (also Horn)");
  EXPECT_EQ(value(6), "J  (also Brake)") << "the key stays";
  EXPECT_FALSE(app().input().key_held(Key::Space)) << "the prompt took the button";
  EXPECT_NE(read_file(dir() / "options.json").find("\"buttons\": {\n    \"Horn\": \"A\""), std::string::npos);

  click(middle("KeysDefaultButton"));
  frames(1);
  EXPECT_EQ(value(4), "Space");
  EXPECT_EQ(value(6), "H");
  EXPECT_EQ(button(6), "Y");
}

TEST_F(MenuClicksTest, EnterOrSpacePressesTheDefaultButtonOfTheDialogOnTop) {
  start_at_main_menu();
  auto key = [&](SDL_Keycode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.state = SDL_PRESSED;
    push(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    push(e);
    frames(1);
  };
  key(SDLK_RETURN);
  EXPECT_FALSE(app().quit_requested()) << "no dialog, no default button";
  // Space answers "Not enough cash" with its OK; the Buy button beside it stays where it was.
  click(middle("Buses_button"));
  frames(150);  // the garage opens behind its short loading overlay
  click(middle("Next_button"));
  frames(1);
  click(middle("buyButton"));
  frames(1);
  ASSERT_TRUE(object("enoughCoins").showing()) << "100 cash does not buy bus 1";
  key(SDLK_SPACE);
  EXPECT_FALSE(object("enoughCoins").showing());
  click(middle("BuyBack_button"));
  frames(70);
  click(middle("Exit_button"));
  frames(1);
  key(SDLK_RETURN);
  EXPECT_TRUE(app().quit_requested()) << "Yes is the exit dialog's default";
}

// In the tilt mode the mouse steers only while its right button is held: holding Go with the
// left one, far right of the middle, does not steer.
TEST_F(MenuClicksTest, HoldingGoWithTheMouseDoesNotSteer) {
  start_game([](App& app) {
    app.store().set_int("PolicyCheck", 1);
    app.store().set_int("tuto", 1);
    app.store().set_int("level_mode", 1);
    app.store().set_int("levels", 2);
    app.scenes().register_scene(0, "Drive", [](Scene& s) { s.engine().scenes().load(1); });
  });
  frames(3);
  ASSERT_EQ(app().scenes().current_index(), 1);
  frames(90);  // past the start cover and the engine's stop after it
  auto* controls = static_cast<MobileControls*>(app().scene_runtime().components_of("MobileControls").front());
  controls->tilt_steering = true;
  auto* bus = static_cast<VehicleController*>(app().scene_runtime().components_of("VehicleController").front());
  bus->start_engine();
  frames(70);
  const Rect go = controls->accelerate_button->get_component<Button>()->rect;
  const Vec2 at(go.x + go.w * 0.5f, go.y + go.h * 0.5f);
  ASSERT_GT(go.x, 900.0f) << "Go sits far right of the middle";
  auto mouse = [&](Uint32 type, Uint8 button) { mouse_button(type, button, at); };
  mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  frames(20);
  EXPECT_EQ(bus->throttle_input(), 1.0f);
  EXPECT_EQ(bus->steer_input(), 0.0f);
  mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  frames(5);
  EXPECT_GT(bus->steer_input(), 0.5f) << "the right button held: the mouse is the tilt";
  mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  frames(2);
}

}  // namespace
}  // namespace bl::test
