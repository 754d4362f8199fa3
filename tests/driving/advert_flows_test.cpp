// The drive's advert breaks and the fuel video, with the ad manager of the menu scene and the
// stand-in ad network.
#include <gtest/gtest.h>

#include "ads/admob_manager.h"
#include "drive_fixture.h"
#include "platform/ad_network.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl::test {
namespace {

// Reads false while there is no ad manager, so run_until can poll it from the first frame.
bool interstitial_ready() { return AdmobManager::instance && AdmobManager::instance->is_interstitial_ready(); }

// Counts the whole request list since the app started, so the tests compare it with an earlier
// count instead of a fixed number.
int interstitial_requests(App& app) {
  int n = 0;
  for (const auto& r : app.ads().requests()) n += r.kind == AdKind::Interstitial;
  return n;
}

// The checks stand on both sides of each deadline. At 60 frames a second the panel's 3.2 s is
// frame 192: the check at 3.15 s (frame 189) finds it hidden and the one at 3.25 s (frame 195)
// finds it up.
TEST(AdvertBreak, FailureWithAnAdvertReadyShowsItsPanelAfterThreePointTwoSeconds) {
  DriveApp d;
  ASSERT_TRUE(d.run_until(interstitial_ready, 5.0));
  GameManager& gm = d.gm();
  gm.CallFail();
  EXPECT_TRUE(gm.fail);
  EXPECT_FALSE(gm.level_fail_object->showing());
  d.seconds(0.25);
  EXPECT_TRUE(gm.loading_advert_panel->showing());
  d.seconds(1.9);  // 2.15 s
  EXPECT_FALSE(d.app().ads().current_shown());
  d.seconds(0.1);  // 2.25 s
  ASSERT_TRUE(d.app().ads().current_shown());
  EXPECT_EQ(d.app().ads().current_shown()->kind, AdKind::Interstitial);
  // Closed with no frame in between, so the times that follow still count from CallFail.
  d.app().ads().close_shown(false);
  d.seconds(0.9);  // 3.15 s
  EXPECT_FALSE(gm.level_fail_object->showing());
  // Taken before the panel comes up, so the last check counts only requests made from here on.
  const int before = interstitial_requests(d.app());
  d.seconds(0.1);  // 3.25 s
  EXPECT_TRUE(gm.level_fail_object->showing());
  EXPECT_FALSE(gm.loading_advert_panel->showing());
  // New adverts are asked for 3 s after the panel.
  d.seconds(2.9);
  EXPECT_EQ(interstitial_requests(d.app()), before);
  d.seconds(0.2);
  EXPECT_EQ(interstitial_requests(d.app()), before + 1);
}

// No frame runs between CallComplete and the checks, so the panel and the new request must both
// come from the call itself.
TEST(AdvertBreak, WinWithoutAnAdvertShowsThePanelAtOnceAndAsksForAdverts) {
  DriveApp d;
  d.app().ads().set_fill(AdFill::None);
  const int before = interstitial_requests(d.app());
  d.gm().CallComplete();
  EXPECT_TRUE(d.gm().level_complete->showing());
  EXPECT_EQ(interstitial_requests(d.app()), before + 1);
}

// Empties the tank on the next tick and runs on until the refuel panel is up.
void run_dry(DriveApp& d) {
  d.seconds(3.0);
  // Just above empty, so the drive's own tick crosses zero and starts the refuel.
  d.gm().fuel_mssion_bar->set_fill(0.004f);
  // A failed ASSERT here returns only from this helper; the calling test carries on.
  ASSERT_TRUE(d.run_until([&] { return d.gm().fill_fuel_start; }, 3.0));
}

TEST(FuelVideo, PaidDuringTheRefuelEndsItOnTheNextFrame) {
  DriveApp d;
  run_dry(d);
  ASSERT_TRUE(d.run_until([] { return AdmobManager::instance->reward_based_video->is_loaded(); }, 5.0));
  GameManager& gm = d.gm();
  gm.WatchVideoAdForFreeFuel();
  // The store records which reward the video is to pay: fuel is marked, the gift is not.
  EXPECT_EQ(keys::ad_target_fuel.get(d.app().store()), 1);
  EXPECT_EQ(keys::ad_target_gift.get(d.app().store()), 0);
  ASSERT_TRUE(d.app().ads().current_shown());
  d.app().ads().close_shown(true);
  ASSERT_TRUE(d.run_until([&] { return gm.fill_image->fill() == 1.0f; }, 1.0));
  EXPECT_EQ(gm.fill_image2->fill(), 1.0f);
  EXPECT_FALSE(gm.video_icon_for_2x_fuel->active_self());
  // The paid mark is cleared once the tank is filled, so one video cannot fill it again.
  EXPECT_EQ(keys::reward_fuel.get(d.app().store()), 0);
  // The full gauge is seen on one frame and the refuel ends on the following one.
  d.frames(1);
  EXPECT_FALSE(gm.fill_fuel_start);
  EXPECT_TRUE(gm.fuel_panel->child(0)->child(0)->showing());
}

TEST(FuelVideo, RefuelContinueWithAnAdvertReadyPutsItUpBehindTheCover) {
  DriveApp d;
  run_dry(d);
  ASSERT_TRUE(d.run_until(interstitial_ready, 5.0));
  GameManager& gm = d.gm();
  // No video is watched here, so the refuel has to run to its own end before the click.
  ASSERT_TRUE(d.run_until([&] { return !gm.fill_fuel_start; }, 6.0));
  gm.OnClickFuelFill();
  EXPECT_TRUE(gm.loading_advert_panel->showing());
  EXPECT_EQ(gm.fuel_mssion_bar->fill(), 1.0f);
  d.seconds(2.05);
  EXPECT_TRUE(d.app().ads().current_shown());
  d.app().ads().close_shown(false);
  d.seconds(1.0);
  EXPECT_FALSE(gm.loading_advert_panel->showing());
  EXPECT_TRUE(gm.game_play->showing());
}

}  // namespace
}  // namespace bl::test
