// The stand-in ad network under ThreadSanitizer: the main thread loads, shows, hides and reads
// adverts while the network's thread answers them and its handlers start new loads.
#include <gtest/gtest.h>

#include <atomic>

#include "packages/adnetwork/stand_in_ad_network.h"
#include "support/reliability.h"

namespace bl {
namespace {

TEST(AdNetworkThreads, MainThreadAndNetworkThreadShareAdvertsWithoutRaces) {
  StandInAdNetwork net(AdNetworkSettings{AdFill::All, 0.01, "No fill", std::nullopt, 0.0, "Reward", 1.0}, nullptr);
  NetworkThread& thread = net.thread();
  auto request = AdRequest::Builder().add_extra("npa", "1").build();
  std::atomic<int> rewarded{0}, closed{0}, banners{0};
  auto& video = net.rewarded_video();
  video.on_rewarded.add([&](const AdEventArgs&) { ++rewarded; });
  // Handlers that load again from the network's own thread, as a game might.
  video.on_closed.add([&](const AdEventArgs&) {
    ++closed;
    video.load_ad(request, "r");
  });
  auto banner = net.create_banner("b", AdSize::banner(), AdPosition::Bottom);
  banner->on_loaded.add([&](const AdEventArgs&) {
    ++banners;
    banner->load_ad(request);
  });
  // What the main thread does while the network thread works.
  auto meanwhile = [&](int i) {
    for (int k = 0; k < 50; ++k) {
      (void)video.is_loaded();
      (void)net.current_shown();
      (void)net.visible_banners();
      (void)net.requests();
      if ((i + k) % 3 == 0) banner->hide(); else banner->show();
    }
  };

  video.load_ad(request, "r");
  banner->load_ad(request);
  double t = 0.0;
  test::TableReport report("ad-thread stress rounds");
  for (int i = 0; i < 200; ++i) {
    report.begin();
    thread.publish(t += 0.01);  // the loads' answers fall due; no waiting
    meanwhile(i);
    thread.wait_delivered();
    ASSERT_TRUE(video.is_loaded()) << "round " << i;
    video.show();
    net.close_shown(true);
    thread.publish(t);  // the reward and the close fall due
    meanwhile(i);
    thread.wait_delivered();
    ASSERT_EQ(rewarded.load(), i + 1);
    ASSERT_EQ(closed.load(), i + 1);
    report.end();
  }
  EXPECT_EQ(banners.load(), 200);
}

}  // namespace
}  // namespace bl
