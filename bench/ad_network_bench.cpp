// The ad network's share of a frame: the handshake with the network thread when nothing is due
// (most frames), and a load answered on the network thread within the frame it falls due.
#include <benchmark/benchmark.h>

#include "packages/adnetwork/stand_in_ad_network.h"

namespace {

bl::AdNetworkSettings instant() {
  bl::AdNetworkSettings s;
  s.fill = bl::AdFill::All;
  s.delay = 0.0;
  return s;
}

void BM_AdNetworkIdleFrame(benchmark::State& state) {
  double t = 0.0;
  bl::StandInAdNetwork net(instant(), [&t] { return t; });
  for (auto _ : state) {
    t += 1.0 / 60.0;
    net.frame_begin();
  }
}
BENCHMARK(BM_AdNetworkIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_AdNetworkLoadAnsweredInFrame(benchmark::State& state) {
  double t = 0.0;
  bl::StandInAdNetwork net(instant(), [&t] { return t; });
  auto ad = net.create_interstitial("unit");
  int loaded = 0;
  ad->on_loaded.add([&loaded](const bl::AdEventArgs&) { ++loaded; });
  auto request = bl::AdRequest::Builder().add_extra("npa", "1").build();
  for (auto _ : state) {
    ad->load_ad(request);
    t += 1.0 / 60.0;
    net.frame_begin();
  }
  benchmark::DoNotOptimize(loaded);
}
BENCHMARK(BM_AdNetworkLoadAnsweredInFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
