// The ad manager over the stand-in network in a headless game: one instance, "npa" on every
// request, units by mode, banner forms, interstitials, rewarded videos and reward routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/ads_game.h"

namespace bl::test {
namespace {

// Held as strings so they can stand in the case tables and be compared with a request's unit.
const std::string test_banner(ad_test_ids::banner);
const std::string test_interstitial(ad_test_ids::interstitial);
const std::string test_rewarded(ad_test_ids::rewarded);

// The unit of the latest request of this kind, or "none" if there was none; earlier requests are
// not seen, so each check has to follow its own request.
std::string unit_of(AdsGame& g, AdKind kind) {
  auto r = g.net().last_request(kind);
  return r ? r->unit : "none";
}

// Reads "npa" from the latest request of the kind, with "none" again meaning that no request was
// made.
std::string npa_of(AdsGame& g, AdKind kind) {
  auto r = g.net().last_request(kind);
  return r ? r->request.extra("npa") : "none";
}

// Counts whole lines that match exactly, not lines that contain the text.
int count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Watches a rewarded video to its end, loading one first.
void watch_video(AdsGame& g) {
  g.manager().request_rewarded_video("Fuel");
  g.until_answered();
  g.manager().show_reward_based_video();
  g.frames(1);
  // A failed ASSERT leaves only this helper: the calling test runs on, and its own checks then
  // fail as well.
  ASSERT_TRUE(g.net().current_shown());
  // Closing with true is what leads to the reward; the event log test closes with false and
  // expects no reward line.
  g.net().close_shown(true);
  g.frames(1);
}

// Sets the three target keys, watches a video to its end, and checks which reward flag was raised,
// first in the store and then on disk. With gift and fuel both 1, ad_for_gift becomes 1 and
// ads_for_fuel stays 0.
TEST(AdmobManager, RewardGoesToTheFlagOfItsTargetAndIsFlushedAtOnce) {
  struct Case {
    int gift, fuel, car;
    int ad_for_gift, ads_for_fuel;
  };
  const Case cases[] = {
      {1, 1, 0, 1, 0},  // gift wins over fuel
      {1, 0, 0, 1, 0},
      {0, 1, 0, 0, 1},
      {0, 0, 1, 0, 0},  // a bus video pays nothing
      {0, 0, 0, 0, 0},  // a video from the test panel pays nothing
  };
  for (const auto& c : cases) {
    // Names the failing row by its three targets, such as 110 for gift and fuel together.
    SCOPED_TRACE(testing::Message() << c.gift << c.fuel << c.car);
    // A new game for each row, so a flag raised by one cannot satisfy the next.
    AdsGame g;
    g.store().set_int("AdForgift", c.gift);
    g.store().set_int("AdForFuel", c.fuel);
    g.store().set_int("AdForCar", c.car);
    watch_video(g);
    EXPECT_EQ(g.store().get_int("ad_for_gift", 0), c.ad_for_gift);
    EXPECT_EQ(g.store().get_int("ads_for_fuel", 0), c.ads_for_fuel);
    // The handler clears neither target key.
    EXPECT_EQ(g.store().get_int("AdForgift", 0), c.gift);
    // On disk at once: well before the store's own save a second after the change.
    EXPECT_EQ(g.on_disk("ad_for_gift"), c.ad_for_gift);
    EXPECT_EQ(g.on_disk("ads_for_fuel"), c.ads_for_fuel);
  }
}

// Changes the stored consent while the game runs and checks that requests keep the value read at
// start until a restart.
TEST(AdmobManager, NpaIsReadOnceAtStartAndSentWithEveryRequest) {
  AdsGame g;
  EXPECT_EQ(g.manager().npa_value, 1);
  EXPECT_EQ(npa_of(g, AdKind::Banner), "1");  // the banner requested at start
  g.consent().personalisedads_set();
  g.consent().continue_();
  // The store already holds 0 here, yet the two requests that follow must still carry "1", the
  // manager's own copy.
  EXPECT_EQ(g.store().get_int("npa", 1), 0);
  g.manager().request_interstitial(false);
  g.manager().request_rewarded_video("Fuel");
  EXPECT_EQ(npa_of(g, AdKind::Interstitial), "1");
  EXPECT_EQ(npa_of(g, AdKind::Rewarded), "1");

  // The new start reads the stored 0, so the banner requested at start carries it, and so do later
  // requests.
  g.restart();
  EXPECT_EQ(npa_of(g, AdKind::Banner), "0");
  g.manager().request_interstitial(false);
  EXPECT_EQ(npa_of(g, AdKind::Interstitial), "0");
}

// Leaves scene 0 and comes back to it, then checks that the same manager is still there and is the
// only one.
TEST(AdmobManager, ASecondManagerRemovesItselfAndTheFirstKeepsItsHandlers) {
  AdsGame g;
  AdmobManager* first = &g.manager();
  g.app().scenes().load(1);
  g.frames(1);
  g.app().scenes().load(0);
  g.frames(2);
  EXPECT_EQ(&g.manager(), first);
  EXPECT_EQ(g.app().scenes().current().find_all("AdmobManager").size(), 1u);

  // One watched video must log one opened and one closed line; a second set of handlers left
  // attached would write each of them twice.
  g.store().set_int("AdForFuel", 1);
  watch_video(g);
  EXPECT_EQ(g.store().get_int("ads_for_fuel", 0), 1);
  auto log = g.log();
  EXPECT_EQ(count(log, "HandleRewardBasedVideoOpened event received"), 1);
  EXPECT_EQ(count(log, "HandleRewardBasedVideoClosed event received"), 1);
}

// Switches test_ads within one game and makes every form of request in both modes, checking the
// unit each one carries.
TEST(AdmobManager, TestModeUsesTheTestUnitsExceptForTheCustomBanner) {
  struct Case {
    bool test_ads;
    std::string banner, interstitial, rewarded;
  };
  AdsGame g;
  const AdmobManager& m = g.manager();
  const Case cases[] = {
      {true, test_banner, test_interstitial, test_rewarded},
      {false, m.android_banner_id, m.android_interstitial_id, m.android_rewarded_id_fuel},
  };
  for (const auto& c : cases) {
    g.manager().test_ads = c.test_ads;
    g.manager().request_banner();
    EXPECT_EQ(unit_of(g, AdKind::Banner), c.banner);
    g.manager().request_banner(AdSize::leaderboard(), AdPosition::Top, false);
    EXPECT_EQ(unit_of(g, AdKind::Banner), c.banner);
    // The form with a custom size and point uses the manager's own banner unit in both rows,
    // whatever test_ads says.
    g.manager().request_banner(Vec2(320, 50), Vec2(0, 0));
    EXPECT_EQ(unit_of(g, AdKind::Banner), m.android_banner_id);
    g.manager().request_interstitial(false);
    EXPECT_EQ(unit_of(g, AdKind::Interstitial), c.interstitial);
    g.manager().request_rewarded_video("Fuel");
    EXPECT_EQ(unit_of(g, AdKind::Rewarded), c.rewarded);
  }
  // The id was handed over at start, before the loop changed test_ads, so turning the mode off
  // later does not alter it.
  EXPECT_EQ(g.net().app_id(), std::string(ad_test_ids::app_id));  // initialised in test mode
}

// Asks for "vehicle" in lower case, which matches no rewarded kind.
TEST(AdmobManager, RewardedKindMustBeSpelledExactly) {
  AdsGame g;
  AdmobManager& m = g.manager();
  m.test_ads = false;
  m.request_rewarded_video("Fuel");
  m.request_rewarded_video("vehicle");
  // The unknown kind leaves ad_unit_id as the "Fuel" request set it.
  EXPECT_EQ(m.ad_unit_id, m.android_rewarded_id_fuel);
  EXPECT_EQ(unit_of(g, AdKind::Rewarded), m.android_rewarded_id_fuel);
  m.test_ads = true;
  m.request_rewarded_video("vehicle");
  // In test mode the kind does not matter: the test unit is taken even for a word that matches
  // nothing.
  EXPECT_EQ(m.ad_unit_id, test_rewarded);
}

// Shows twice with no video loaded; each call must show nothing and request the vehicle unit, then
// the fuel unit.
TEST(AdmobManager, ShowingWithNothingLoadedRequestsBothKindsEachTime) {
  AdsGame g;
  AdmobManager& m = g.manager();
  // Outside test mode the two kinds have different units, so the order of the requests can be
  // seen.
  m.test_ads = false;
  m.show_reward_based_video();
  m.show_reward_based_video();
  EXPECT_FALSE(g.net().current_shown());
  EXPECT_EQ(g.rewarded_units(), (std::vector<std::string>{m.android_rewarded_id_vehicle, m.android_rewarded_id_fuel,
                                                          m.android_rewarded_id_vehicle, m.android_rewarded_id_fuel}));
  // The shared video takes the latest load: one answer, for "Fuel".
  g.until_answered();
  // Four requests, but a single loaded event.
  EXPECT_EQ(count(g.log(), "HandleRewardBasedVideoLoaded event received"), 1);
  m.show_reward_based_video();
  ASSERT_TRUE(g.net().current_shown());
  EXPECT_EQ(g.net().current_shown()->unit, m.android_rewarded_id_fuel);
}

// Runs through the banner sizes in one game, replacing the banner each time, and ends with a size
// that has no entry.
TEST(AdmobManager, EveryBannerSizeGetsItsNetworkBanner) {
  struct Case {
    BannerAdSizes size;
    AdSize expected;
  };
  const Case cases[] = {
      {BannerAdSizes::StandardBanner_320x50, {320, 50, false}},
      {BannerAdSizes::LargeBanner_320x100, {320, 100, false}},
      {BannerAdSizes::IABMediumRectangle_300x250, {300, 250, false}},
      {BannerAdSizes::IABBanner_468x60, {468, 60, false}},
      {BannerAdSizes::Leaderboard_728x90, {728, 90, false}},
      {BannerAdSizes::SmartBanner, AdSize::smart_banner()},
  };
  AdsGame g;
  AdmobManager& m = g.manager();
  // Set away from the top so the placement check shows that the manager's field is used.
  m.banner_ad_position = AdPosition::BottomRight;
  for (const auto& c : cases) {
    // Keeps hold of the old banner so its state can still be read after the manager has replaced
    // it. On the first pass this is the banner requested at start.
    auto before = m.banner_view;
    m.banner_ad_size = c.size;
    m.request_banner();
    ASSERT_TRUE(m.banner_view);
    EXPECT_NE(m.banner_view, before);
    EXPECT_FALSE(before->is_loaded()) << "the previous banner is destroyed";
    EXPECT_EQ(m.banner_view->size(), c.expected);
    EXPECT_EQ(m.banner_view->placement().position, AdPosition::BottomRight);
    g.until_answered();
    // Exactly one visible banner shows that the new one has loaded and the old one is gone.
    EXPECT_EQ(g.net().visible_banners().size(), 1u);
  }
  // A stored value outside the table: the old banner goes and none is made.
  m.banner_ad_size = static_cast<BannerAdSizes>(9);
  m.request_banner();
  EXPECT_FALSE(m.banner_view);
  EXPECT_TRUE(g.net().visible_banners().empty());
  EXPECT_EQ(count(g.log(), "No banner requested: unknown banner size 9"), 1);
}

// Covers fractions, values beyond the range of int, and nan. Rounding down would turn -3.2 into
// -4, whereas truncation gives -3.
TEST(AdmobManager, CustomBannerSizeAndPointAreTruncatedTowardZero) {
  struct Case {
    Vec2 size, point;
    AdSize expected_size;
    int x, y;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the second row -0.9 becomes 0 and nan becomes 0. The width and height are floats, so 1e12
  // is held to 2147483520, the largest float below 2^31, while -1e12 is held to the smallest int.
  const Case cases[] = {
      {{320.9f, 50.5f}, {10.7f, -3.2f}, {320, 50, false}, 10, -3},
      {{-0.9f, 1e12f}, {nan, -1e12f}, {0, 2147483520, false}, 0, std::numeric_limits<int>::min()},
  };
  AdsGame g;
  for (const auto& c : cases) {
    g.manager().request_banner(c.size, c.point);
    auto& b = *g.manager().banner_view;
    EXPECT_EQ(b.size(), c.expected_size);
    // The point counts only with the placement's flag set to true; TopLeft is the position
    // expected beside it.
    EXPECT_EQ(b.placement(), (BannerPlacement{AdPosition::TopLeft, true, c.x, c.y}));
  }
}

// Hides and shows the banner loaded at start, then requests one in the hidden form and destroys
// it.
TEST(AdmobManager, BannerShowHideDestroyAndTheHiddenForm) {
  AdsGame g;
  AdmobManager& m = g.manager();
  g.until_answered();
  EXPECT_EQ(g.net().visible_banners().size(), 1u);  // loaded at start
  m.hide_banner_ad();
  EXPECT_TRUE(g.net().visible_banners().empty());
  m.show_banner_ad();
  EXPECT_EQ(g.net().visible_banners().size(), 1u);
  // The last argument asks for a hidden banner: it loads like the others but stays off the screen.
  m.request_banner(AdSize::full_banner(), AdPosition::Center, true);
  g.until_answered();
  EXPECT_TRUE(m.banner_view->is_loaded());
  EXPECT_TRUE(g.net().visible_banners().empty());
  m.destroy_banner_ad();
  EXPECT_FALSE(m.banner_view);
  m.show_banner_ad();  // no banner: nothing happens
  m.hide_banner_ad();
  m.destroy_banner_ad();
  EXPECT_TRUE(g.net().visible_banners().empty());
}

// Follows one interstitial from request to showing, checking readiness on both sides of each
// change.
TEST(AdmobManager, InterstitialIsReadyOnlyOnceLoadedAndUntilShown) {
  AdsGame g;
  AdmobManager& m = g.manager();
  EXPECT_FALSE(m.is_interstitial_ready());
  m.show_interstitial();  // nothing requested: nothing shows
  EXPECT_FALSE(g.net().current_shown());
  m.request_interstitial(false);
  // The answer comes on the 30th frame, so after 29 the ad must still be missing.
  g.frames(29);
  EXPECT_FALSE(m.is_interstitial_ready());
  g.frames(1);
  EXPECT_TRUE(m.is_interstitial_ready());
  m.show_interstitial();
  // Showing uses the ad up, so it is no longer ready even while it is on screen.
  EXPECT_FALSE(m.is_interstitial_ready());
  ASSERT_TRUE(g.net().current_shown());
  EXPECT_EQ(g.net().current_shown()->kind, AdKind::Interstitial);
  // A new request replaces the old interstitial, shown or not.
  m.request_interstitial(false);
  EXPECT_FALSE(m.is_interstitial_ready());
}

// Drives a failure for each kind of ad, then an interstitial and a rewarded video from load to
// close, and compares the whole log.
TEST(AdmobManager, EachNetworkEventWritesItsLogLine) {
  AdsGame g;
  AdmobManager& m = g.manager();
  // Lets the banner requested at start load before the fill is turned off; it accounts for the
  // first line of the log.
  g.until_answered();
  g.net().set_fill(AdFill::None);
  g.net().set_failure_message("Network error");
  m.request_banner();
  m.request_interstitial(false);
  m.request_rewarded_video("Fuel");
  // All three requests are answered here, and their failures are logged in the order they were
  // made.
  g.until_answered();
  g.net().set_fill(AdFill::All);
  m.request_interstitial(false);
  g.until_answered();
  m.show_interstitial();
  g.frames(1);
  g.net().click_shown();
  // Closed before the end, so no reward is due.
  g.net().close_shown(false);
  g.frames(1);
  m.request_rewarded_video("Fuel");
  g.until_answered();
  m.show_reward_based_video();
  g.frames(1);
  g.net().click_shown();
  g.net().close_shown(false);
  g.frames(1);
  // Comparing the full list checks the order and also that no extra line appears. A rewarded video
  // logs a started line after its opened line; an interstitial has none.
  EXPECT_EQ(g.log(), (std::vector<std::string>{
                         "HandleAdLoaded event received",
                         "HandleFailedToReceiveAd event received with message: Network error",
                         "HandleInterstitialFailedToLoad event received with message: Network error",
                         "HandleRewardBasedVideoFailedToLoad event received with message: Network error",
                         "HandleInterstitialLoaded event received",
                         "HandleInterstitialOpened event received",
                         "HandleInterstitialLeftApplication event received",
                         "HandleInterstitialClosed event received",
                         "HandleRewardBasedVideoLoaded event received",
                         "HandleRewardBasedVideoOpened event received",
                         "HandleRewardBasedVideoStarted event received",
                         "HandleRewardBasedVideoLeftApplication event received",
                         "HandleRewardBasedVideoClosed event received",
                     }));
}

}  // namespace
}  // namespace bl::test
