// The ad test panel: its buttons reach the live ad manager, and its scene button loads a scene.
#include <gtest/gtest.h>

#include "ads/ad_objects.h"
#include "ads/admob_test_call.h"
#include "support/ads_game.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

TEST(AdmobTestCall, ButtonsDriveTheLiveManager) {
  AdsGame g;
  add_ad_test_panel(g.app().scenes().current(), nullptr, "GamePlay").show();
  g.frames(1);
  g.until_answered();  // the banner requested at start
  g.press("HideBanner_button");
  EXPECT_TRUE(g.net().visible_banners().empty());
  g.press("ShowBanner_button");
  EXPECT_EQ(g.net().visible_banners().size(), 1u);
  g.press("DestroyBanner_button");
  EXPECT_FALSE(g.manager().banner_view);
  g.press("LoadBanner_button");
  EXPECT_TRUE(g.manager().banner_view);

  g.press("LoadInterstitial_button");
  g.until_answered();
  g.press("ShowInterstitial_button");
  ASSERT_TRUE(g.net().current_shown());
  EXPECT_EQ(g.net().current_shown()->kind, AdKind::Interstitial);
  g.net().close_shown(true);

  g.press("ShowRewardedVideo_button");  // nothing loaded: both kinds are requested
  EXPECT_EQ(g.rewarded_units().size(), 2u);
  g.press("SceneLoad_button");
  g.frames(1);
  EXPECT_EQ(g.app().scenes().current_index(), 1);
}

TEST(AdmobTestCall, WithoutAnAdManagerTheButtonsDoNothing) {
  TestApp app;
  auto& calls = *add_ad_test_panel(app.scene(), nullptr, "GamePlay").get_component<AdmobTestCall>();
  calls.load_interstitial();
  calls.show_interstitial();
  calls.load_banner();
  calls.show_rewarded_video();
  EXPECT_TRUE(app->ads().requests().empty());
}

}  // namespace
}  // namespace bl::test
