// The stand-in ad network under ThreadSanitizer: the main thread loads, shows, hides and reads
// adverts while the network's thread answers them and its handlers start new loads.
#include <gtest/gtest.h>

#include <atomic>

#include "packages/adnetwork/stand_in_ad_network.h"

namespace bl {
namespace {

TEST(AdNetworkThreads, MainThreadAndNetworkThreadShareAdvertsWithoutRaces) {
  StandInAdNetwork net(AdNetworkSettings{AdFill::All, 0.01, "No fill", 0.02, 0.0, "Reward", 1.0}, nullptr);
  auto request = AdRequest::Builder().add_extra("npa", "1").build();
  std::atomic<int> loaded{0}, rewarded{0}, closed{0};
  auto& video = net.rewarded_video();
  video.on_loaded.add([&](const AdEventArgs&) { ++loaded; });
  video.on_rewarded.add([&](const AdEventArgs&) { ++rewarded; });
  // A handler that loads again from the network's own thread, as a game might.
  video.on_closed.add([&](const AdEventArgs&) {
    ++closed;
    video.load_ad(request, "r");
  });
  auto banner = net.create_banner("b", AdSize::banner(), AdPosition::Bottom);
  banner->on_loaded.add([&](const AdEventArgs&) { banner->load_ad(request); });

  video.load_ad(request, "r");
  banner->load_ad(request);
  double t = 0.0;
  for (int i = 0; i < 2000; ++i) {
    t += 0.005;
    net.thread().publish(t);  // no wait: both threads run at once
    if (video.is_loaded()) video.show();
    (void)net.current_shown();
    (void)net.visible_banners();
    if (i % 7 == 0) banner->hide(); else banner->show();
    if (i % 50 == 0) net.set_delay(0.01);
    (void)net.requests();
  }
  net.thread().wait_delivered();
  EXPECT_GT(loaded.load(), 10);
  EXPECT_GT(rewarded.load(), 10);
  // Every closed video had paid (auto-close counts as watched) and every close reloaded.
  EXPECT_EQ(rewarded.load(), closed.load());
}

}  // namespace
}  // namespace bl
