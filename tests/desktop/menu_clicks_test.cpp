// Real clicks on the game's own menu: a shown dialog takes every click, so nothing beneath it
// can be pressed.
#include "desktop/desktop_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/ui_layout.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"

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
  EXPECT_EQ(object("KeyPrompt").get_component<Text>()->text, "Press a key for Horn (Escape cancels)");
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

  click(middle("KeysDefaultButton"));
  frames(1);
  EXPECT_EQ(value(4), "Space");
  EXPECT_EQ(value(6), "H");
}

}  // namespace
}  // namespace bl::test
