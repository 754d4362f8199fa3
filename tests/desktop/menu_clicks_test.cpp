// Real clicks on the game's own menu: a shown dialog takes every click, so nothing beneath it
// can be pressed.
#include "desktop/desktop_fixture.h"

#include "platform/ui_layout.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace bl::test {
namespace {

class MenuClicksTest : public DesktopTest {
 protected:
  // The menu of a second start (consent given), past its start and instruction screens.
  void start_at_main_menu() {
    start_game([](App& app) {
      app.store().set_int("PolicyCheck", 1);
      app.store().set_int("tutorial", 1);
    });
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

}  // namespace
}  // namespace bl::test
