// The driving screen's layout: the tutorial's arrows aim at the controls they name, and no
// control lies under the advert banner.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drive_fixture.h"
#include "engine/app.h"
#include "engine/scene_runtime.h"
#include "platform/ad_network.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "support/ui_probe.h"

namespace bl::test {
namespace {

// The button a click just past an arrow's tip reaches.
Button* aimed_at(const std::vector<UiItem>& items, const Image& arrow) {
  const float radians = arrow.rotation * 3.14159265f / 180.0f;
  const Vec2 direction(std::sin(radians), -std::cos(radians));  // up, turned clockwise
  const Rect& r = arrow.rect;
  const Vec2 centre(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
  return button_at(items, centre + direction * (r.w * 0.5f + 8.0f));
}

TEST(DrivingLayout, EachTutorialArrowAimsAtTheControlItsStepNames) {
  DriveApp drive;
  drive.seconds(2);  // past the loading cover and the engine's stop: the engine button shows
  std::vector<UiItem> items;
  collect_widgets(drive.app().scene_runtime().ui_tree(), 0.0, items);
  struct Case {
    const char* pointer;
    std::vector<const char*> controls;  // one per arrow, in order
  };
  const Case cases[] = {
      {"Gas", {"accelerate_button"}},
      {"Brake", {"brake_button"}},
      {"Steer", {"steer_left_button", "steer_right_button"}},
      {"Reset", {"ResetButton"}},
      {"Garag", {"PauseButton"}},  // its panel leads to the menu, where the bus is changed
      {"Cam", {"OnstopEngine"}},
  };
  Scene& scene = drive.app().scenes().current();
  for (const Case& c : cases) {
    GameObject* pointer = scene.find(c.pointer);
    ASSERT_TRUE(pointer) << c.pointer;
    ASSERT_EQ(pointer->children().size(), c.controls.size()) << c.pointer;
    for (std::size_t i = 0; i < c.controls.size(); ++i) {
      Button* target = aimed_at(items, *pointer->child(static_cast<int>(i))->get_component<Image>());
      ASSERT_TRUE(target) << c.pointer << " aims at nothing";
      EXPECT_EQ(target->object().name(), c.controls[i]) << c.pointer;
      EXPECT_TRUE(target->clickable()) << c.pointer;
    }
  }
}

TEST(DrivingLayout, NoControlLiesUnderTheBanner) {
  DriveApp drive;
  ASSERT_TRUE(drive.run_until([&] { return !drive.app().ads().visible_banners().empty(); }, 5.0));
  drive.seconds(2);
  EXPECT_EQ(buttons_under_banners(drive.app()), "") << "driving";
  drive.gm().Pause_Resume();
  drive.frames(1);
  ASSERT_TRUE(drive.gm().pause_panel->showing());
  EXPECT_EQ(buttons_under_banners(drive.app()), "") << "paused";
}

}  // namespace
}  // namespace bl::test
