// The back key's rule over every combination that matters: which panels and overlays show
// decides between the exit dialog, closing a sub-panel, and nothing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/headless_front_end.h"
#include "app/wiring.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/menu_scene.h"
#include "support/test_app.h"

namespace bl {
namespace {

enum class Outcome { ExitDialog, ClosesSubPanel, Nothing };

struct Case {
  // Only refers to an array, which lives as long as the cases table it is written in; a Case
  // copied out of the table must not outlast it.
  std::initializer_list<const char*> showing;
  Outcome outcome;
};

TEST(MenuBackKey, PanelsDecideWhatTheKeyDoes) {
  const Case cases[] = {
      {{}, Outcome::ExitDialog},
      {{"buy_Panel"}, Outcome::ExitDialog},
      {{"show_Panel"}, Outcome::ExitDialog},
      {{"level_Panel"}, Outcome::ExitDialog},
      {{"startpanel"}, Outcome::Nothing},
      {{"LoadingPanel"}, Outcome::Nothing},
      {{"loading_advert_panel"}, Outcome::Nothing},
      {{"gift_Panel"}, Outcome::ClosesSubPanel},
      {{"gift_Panel", "buy_Panel"}, Outcome::ClosesSubPanel},
      {{"levelCount_Panel"}, Outcome::ClosesSubPanel},
      // An overlay over a sub-panel does not stop the sub-panel from closing.
      {{"gift_Panel", "LoadingPanel"}, Outcome::ClosesSubPanel},
      {{"levelCount_Panel", "startpanel"}, Outcome::ClosesSubPanel},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const char* n : c.showing) label += std::string(n) + " ";
    // Each case starts from a new menu, so a panel or dialog left open by one cannot decide the
    // next.
    test::TestApp app(build_menu_scene);
    app.frames(1);
    Scene& scene = app.scene();
    // This panel alone makes the key do nothing, so it is hidden first, whatever state the menu
    // opens in. The cases that list it show it again below, which needs find() to return hidden
    // objects too.
    scene.find("startpanel")->hide();
    for (const char* name : c.showing) scene.find(name)->show();
    // The key is only queued here; the frame that follows handles it, and the panels are read
    // after that.
    headless_front_end(*app)->queue_key(Key::Back);
    app.frames(1);

    const bool dialog = scene.find("Quit_panel")->showing();
    const bool gift_open = scene.find("gift_Panel")->showing();
    const bool levels_open = scene.find("levelCount_Panel")->showing();
    switch (c.outcome) {
      case Outcome::ExitDialog:
        EXPECT_TRUE(dialog) << label;
        break;
      case Outcome::ClosesSubPanel:
        EXPECT_FALSE(dialog) << label;
        // Both sub-panels must be closed, whichever one the case opened. Other panels in the case,
        // such as buy_Panel or an overlay, are not checked.
        EXPECT_FALSE(gift_open || levels_open) << label;
        break;
      case Outcome::Nothing:
        EXPECT_FALSE(dialog) << label;
        // No dialog is not enough: each overlay the case showed must also still be up, so the key
        // has not closed it.
        for (const char* name : c.showing) EXPECT_TRUE(scene.find(name)->showing()) << label << name;
        break;
    }
  }
}

}  // namespace
}  // namespace bl
