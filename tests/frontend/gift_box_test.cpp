// The gift box's attention animations, which scripts cannot see: the box pulses while gifts are
// left, the video button once the box is empty.
#include <gtest/gtest.h>

#include "frontend/main_menu.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "scenes/menu_scene.h"
#include "support/test_app.h"

namespace bl {
namespace {

bool animated(test::TestApp& app, const char* name) {
  return app.scene().find(name)->get_component<Animation>()->enabled();
}

TEST(GiftBox, AnimationsPointAtWhatPaysNext) {
  struct Case {
    int counts;         // stored before the menu starts
    int gifts_opened;   // taps on the box after the panel opens
    bool box_animated;  // then: the box pulses, else the video button
  };
  const Case cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {0, 3, false}, {1, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    test::TestApp app(build_menu_scene);
    app->store().set_int("counts", c.counts);
    app->scenes().load(0);
    app.frames(2);
    MainMenu& menu = *MainMenu::Instance.get();
    menu.open_gift_panel();
    for (int i = 0; i < c.gifts_opened; ++i) menu.open_gift();
    EXPECT_EQ(animated(app, "gift_Button"), c.box_animated) << "counts " << c.counts << ", " << c.gifts_opened;
    EXPECT_EQ(animated(app, "videoAdForGift"), !c.box_animated) << "counts " << c.counts << ", " << c.gifts_opened;
  }
}

TEST(GiftBox, VideoRewardPointsBackAtTheBox) {
  test::TestApp app(build_menu_scene);
  app->store().set_int("counts", 1);
  app->scenes().load(0);
  app.frames(2);
  MainMenu::Instance->open_gift_panel();
  ASSERT_TRUE(animated(app, "videoAdForGift"));
  app->store().set_int("ad_for_gift", 1);
  app.frames(1);
  EXPECT_TRUE(animated(app, "gift_Button"));
  EXPECT_FALSE(animated(app, "videoAdForGift"));
  EXPECT_EQ(MainMenu::remaing_count, 2);
}

TEST(MainMenuInstance, EachLoadOfTheMenuPublishesItsOwnController) {
  test::TestApp app(build_menu_scene);
  app.frames(1);
  ASSERT_NE(MainMenu::Instance.get(), nullptr);
  // Object ids are never reused (the memory may be).
  const auto first = MainMenu::Instance->object().id();
  app->scenes().load(0);
  app.frames(2);
  ASSERT_NE(MainMenu::Instance.get(), nullptr);
  EXPECT_NE(MainMenu::Instance->object().id(), first);
  app->scenes().load(1);
  app.frames(2);
  EXPECT_EQ(MainMenu::Instance.get(), nullptr);
}

}  // namespace
}  // namespace bl
