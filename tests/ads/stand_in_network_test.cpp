// The stand-in ad network on its own: answers after the delay on the network's thread, fill
// rules, stale answers, showing and closing full-screen adverts.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "packages/adnetwork/stand_in_ad_network.h"

namespace bl {
namespace {

// A network on a clock the test moves; every event it raises is written down in order.
struct NetworkFixture : ::testing::Test {
  // The network's clock reads this through the lambda below, so time stands still until a test
  // calls frame().
  double t = 0.0;
  // Tests lean on these values: an answer comes 0.5 s after a load, a reward is due 5 s into a
  // video and pays 10 of "Reward", and a shown advert stays open until it is told to close.
  StandInAdNetwork net{AdNetworkSettings{AdFill::All, 0.5, "No fill", std::nullopt, 5.0, "Reward", 10.0},
                       [this] { return t; }};
  // Handlers append on the network's thread while take() empties the list on the test's thread, so
  // both hold this lock.
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;

  // Builds a handler that writes one line per event, such as "failed live (No fill)" or "rewarded
  // r Reward 10". The name is captured by value because the handler outlives this call. An empty
  // unit leaves two spaces before the message, which the invalid request row below expects.
  AdHandler record(std::string name) {
    return [this, name](const AdEventArgs& a) {
      std::lock_guard lock(mutex);
      std::string line = name + " " + a.unit;
      if (!a.message.empty()) line += " (" + a.message + ")";
      if (!a.reward_type.empty()) line += " " + a.reward_type + " " + std::to_string(int(a.reward_amount));
      events.push_back(line);
      threads.push_back(std::this_thread::get_id());
    };
  }
  void watch(InterstitialAd& ad) {
    ad.on_loaded.add(record("loaded"));
    ad.on_failed_to_load.add(record("failed"));
    ad.on_opening.add(record("opening"));
    ad.on_closed.add(record("closed"));
    ad.on_left_application.add(record("left"));
  }
  void watch(BannerView& ad) {
    ad.on_loaded.add(record("loaded"));
    ad.on_failed_to_load.add(record("failed"));
  }
  void watch(RewardBasedVideoAd& ad) {
    ad.on_loaded.add(record("loaded"));
    ad.on_failed_to_load.add(record("failed"));
    ad.on_opening.add(record("opening"));
    ad.on_started.add(record("started"));
    ad.on_rewarded.add(record("rewarded"));
    ad.on_closed.add(record("closed"));
  }
  // One frame of the app at time `at`.
  void frame(double at) {
    // The clock moves first, since frame_begin() decides what is due by reading it. Tests call
    // take() straight afterwards, so they rely on the handlers having run by the time
    // frame_begin() returns.
    t = at;
    net.frame_begin();
  }
  // Hands over the events and leaves the list empty, so each expectation sees only what happened
  // since the previous take(). The thread ids are not cleared.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
  static AdRequest npa(const char* v) { return AdRequest::Builder().add_extra("npa", v).build(); }
};

TEST_F(NetworkFixture, LoadAnswersOnTheNetworkThreadAfterTheDelayOfAppTime) {
  auto ad = net.create_interstitial("unit-a");
  watch(*ad);
  ad->load_ad(npa("1"));
  // 1/60 s frames: 0.5 s is the 30th frame, never earlier and never a frame late.
  for (int i = 1; i < 30; ++i) {
    // Each time is computed from the frame number rather than summed, so no rounding error builds
    // up. Frame 29 is at about 0.483 s, and frame 30 is exactly 0.5 s.
    frame(i / 60.0);
    ASSERT_TRUE(take().empty()) << "frame " << i;
    ASSERT_FALSE(ad->is_loaded());
  }
  frame(30 / 60.0);
  EXPECT_EQ(take(), std::vector<std::string>{"loaded unit-a"});
  EXPECT_TRUE(ad->is_loaded());
  ASSERT_EQ(threads.size(), 1u);
  // The handler ran on another thread than the test's, so code that listens to these events must
  // not assume that it is on the app's thread.
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

// Under TestUnitsOnly the same request is filled or refused by its unit alone, and None refuses
// even a test unit. An empty unit fails under All too, with its own message instead of the
// configured one.
TEST_F(NetworkFixture, FillDependsOnTheSettingAndOnTestUnits) {
  struct Case {
    AdFill fill;
    std::string unit;
    std::string expected;
  };
  const std::string test_unit(ad_test_ids::interstitial);
  const Case cases[] = {
      {AdFill::All, "live", "loaded live"},
      {AdFill::All, test_unit, "loaded " + test_unit},
      {AdFill::TestUnitsOnly, test_unit, "loaded " + test_unit},
      {AdFill::TestUnitsOnly, "live", "failed live (No fill)"},
      {AdFill::None, test_unit, "failed " + test_unit + " (No fill)"},
      {AdFill::All, "", "failed  (Invalid request: no ad unit)"},
  };
  double now = 0;
  for (const auto& c : cases) {
    // The fill is set before the load, because a load keeps the settings it was asked under.
    net.set_fill(c.fill);
    auto ad = net.create_interstitial(c.unit);
    watch(*ad);
    ad->load_ad(npa("1"));
    // One second a row is longer than the 0.5 s delay, so one frame is enough to bring the row's
    // answer.
    frame(now += 1.0);
    EXPECT_EQ(take(), std::vector<std::string>{c.expected});
    EXPECT_EQ(ad->is_loaded(), c.expected.starts_with("loaded"));
  }
}

TEST_F(NetworkFixture, SettingsApplyToLoadsMadeFromThenOn) {
  auto ad = net.create_interstitial("live");
  watch(*ad);
  ad->load_ad(npa("1"));  // answered with the fill and delay it was asked under
  net.set_fill(AdFill::None);
  net.set_delay(2.0);
  net.set_failure_message("Network error");
  frame(0.5);
  EXPECT_EQ(take(), std::vector<std::string>{"loaded live"});
  ad->load_ad(npa("1"));
  frame(2.4);
  EXPECT_TRUE(take().empty());
  frame(2.5);
  EXPECT_EQ(take(), std::vector<std::string>{"failed live (Network error)"});
}

// The first load would be answered at 0.5. The second, asked at 0.25, replaces it and is answered
// at 0.75, so the frame at 0.5 raises nothing. The list of requests still holds both, in the order
// they were made.
TEST_F(NetworkFixture, ANewLoadMakesThePendingAnswerStaleAndEveryRequestIsRecorded) {
  auto& video = net.rewarded_video();
  watch(video);
  video.load_ad(npa("1"), "vehicle-unit");
  frame(0.25);
  video.load_ad(npa("0"), "fuel-unit");
  frame(0.5);
  EXPECT_TRUE(take().empty());
  frame(0.75);
  EXPECT_EQ(take(), std::vector<std::string>{"loaded fuel-unit"});

  auto requests = net.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].unit, "vehicle-unit");
  EXPECT_EQ(requests[0].request.extra("npa"), "1");
  auto last = net.last_request(AdKind::Rewarded);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->unit, "fuel-unit");
  EXPECT_EQ(last->request.extra("npa"), "0");
  // A kind that was never requested gives an empty result, not the last request of another kind.
  EXPECT_FALSE(net.last_request(AdKind::Banner));
}

// The banner is destroyed while its answer is pending, and the frame at 1.0 is well past the time
// it was due. Only that banner is watched, so the second one loads without adding events and shows
// that the network still serves others.
TEST_F(NetworkFixture, ADestroyedBannerRaisesNothingAndLeavesTheScreen) {
  auto banner = net.create_banner("b", AdSize::banner(), AdPosition::Top);
  auto other = net.create_banner("c", AdSize::leaderboard(), 10, -3);
  watch(*banner);
  banner->load_ad(npa("1"));
  other->load_ad(npa("1"));
  banner->destroy();
  frame(1.0);
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(banner->is_loaded());
  auto visible = net.visible_banners();
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].unit, "c");
  // A banner created with coordinates reports TopLeft, a set flag and its offsets, and a negative
  // offset is kept as given.
  EXPECT_EQ(visible[0].placement, (BannerPlacement{AdPosition::TopLeft, true, 10, -3}));
  other->hide();
  EXPECT_TRUE(net.visible_banners().empty());
  other->show();
  EXPECT_EQ(net.visible_banners().size(), 1u);
}

TEST_F(NetworkFixture, AnInterstitialShowsOnceOnlyAfterItLoaded) {
  auto ad = net.create_interstitial("i");
  watch(*ad);
  ad->load_ad(npa("1"));
  ad->show();  // not loaded yet: nothing
  EXPECT_FALSE(net.current_shown());
  frame(0.5);
  // Drops "loaded i", so that the next comparison starts with the opening event.
  take();
  ad->show();
  auto shown = net.current_shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, AdKind::Interstitial);
  EXPECT_EQ(shown->unit, "i");
  // Showing uses up the loaded advert at once, before it is closed. Another show needs another
  // load.
  EXPECT_FALSE(ad->is_loaded());  // spent
  frame(0.6);
  EXPECT_EQ(take(), std::vector<std::string>{"opening i"});
  // The click and the close happen between two frames, and their events must come out in that same
  // order.
  net.click_shown();
  net.close_shown(true);
  EXPECT_FALSE(net.current_shown());
  frame(0.7);
  EXPECT_EQ(take(), (std::vector<std::string>{"left i", "closed i"}));
  ad->show();  // spent: nothing
  EXPECT_FALSE(net.current_shown());
}

// The same video object serves both passes, and each pass loads it again because a show spends the
// load. The argument of close_shown() decides the reward: true pays even though 3 s were left, and
// false goes straight to closed.
TEST_F(NetworkFixture, ARewardedVideoPaysOnlyWhenWatchedToItsEnd) {
  auto& video = net.rewarded_video();
  watch(video);
  for (bool watched : {true, false}) {
    video.load_ad(npa("1"), "r");
    frame(t + 0.5);
    EXPECT_EQ(take(), std::vector<std::string>{"loaded r"});
    video.show();
    frame(t + 2.0);
    ASSERT_TRUE(net.current_shown());
    // The reward is due after 5 s and the video has been open for 2 s, which leaves 3.
    EXPECT_DOUBLE_EQ(net.current_shown()->seconds_until_reward, 3.0);
    net.close_shown(watched);
    frame(t + 0.1);
    if (watched)
      EXPECT_EQ(take(), (std::vector<std::string>{"opening r", "started r", "rewarded r Reward 10", "closed r"}));
    else
      EXPECT_EQ(take(), (std::vector<std::string>{"opening r", "started r", "closed r"}));
  }
}

// The video opens at 0.5 and the limit is 5 s, so it is still up at 5.4 and gone at 5.5. Closing
// this way counts as watched to the end: the reward comes, and it comes before closed.
TEST_F(NetworkFixture, AShownAdvertClosesByItselfAfterTheSetTime) {
  net.set_auto_close(5.0);
  auto& video = net.rewarded_video();
  watch(video);
  video.load_ad(npa("1"), "r");
  frame(0.5);
  video.show();
  frame(5.4);
  EXPECT_TRUE(net.current_shown());
  frame(5.5);
  EXPECT_FALSE(net.current_shown());
  EXPECT_EQ(take(), (std::vector<std::string>{"loaded r", "opening r", "started r", "rewarded r Reward 10",
                                              "closed r"}));
}

}  // namespace
}  // namespace bl
