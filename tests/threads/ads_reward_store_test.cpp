// Ad network events on the network's thread while the main thread writes and flushes the
// settings store: the reward handler's write and flush race with the game's own.
#include <gtest/gtest.h>

#include "packages/adnetwork/stand_in_ad_network.h"
#include "support/ads_game.h"

namespace bl::test {
namespace {

TEST(AdsThreads, RewardsArriveWhileTheMainThreadWritesAndFlushesTheStore) {
  AdsGame g;
  auto& thread = dynamic_cast<StandInAdNetwork&>(g.net()).thread();
  AdmobManager& m = g.manager();
  g.store().set_int("AdForFuel", 1);
  int main_writes = 0;
  // The main thread's share of the work while the network thread answers.
  auto busy_main_thread = [&] {
    for (int i = 0; i < 20; ++i) {
      g.store().set_int("GameScore", ++main_writes);
      if (i % 5 == 0) g.store().flush();
      (void)m.is_interstitial_ready();
    }
  };
  for (int round = 0; round < 20; ++round) {
    g.store().set_int("ads_for_fuel", 0);
    m.request_rewarded_video("Fuel");
    m.request_interstitial(false);
    thread.publish(thread.now() + 0.5);  // no waiting: both threads run at once
    busy_main_thread();
    thread.wait_delivered();
    ASSERT_TRUE(m.reward_based_video->is_loaded());
    m.show_reward_based_video();
    g.net().close_shown(true);
    thread.publish(thread.now());
    busy_main_thread();
    thread.wait_delivered();
    EXPECT_EQ(g.store().get_int("ads_for_fuel", 0), 1) << "round " << round;
  }
  EXPECT_EQ(g.store().get_int("GameScore", 0), main_writes);
}

}  // namespace
}  // namespace bl::test
