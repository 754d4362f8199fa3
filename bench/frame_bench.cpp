// One headless frame of the engine: 1,000 components with a trivial update and 100 delayed
// calls waiting in the queue.
#include <benchmark/benchmark.h>

#include "platform/object.h"
#include "support/test_app.h"

namespace {

class Ticker : public bl::Component {
  BL_COMPONENT(Ticker)
 public:
  int ticks = 0;
  void update() override { ++ticks; }
  void tick() { ++ticks; }
};
BL_REFLECT(Ticker) { b.op("Tick", &Ticker::tick); }

void BM_FrameOverhead(benchmark::State& state) {
  bl::test::TestApp app;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 1000; ++i) {
    auto& o = app.scene().create("Ticker" + std::to_string(i));
    tickers.push_back(&o.add_component<Ticker>());
  }
  for (int i = 0; i < 100; ++i) tickers[static_cast<std::size_t>(i)]->invoke("Tick", 1e9);
  app.frames(1);
  for (auto _ : state) app->run_frame(1.0f / 60.0f);
  benchmark::DoNotOptimize(tickers.front()->ticks);
}
BENCHMARK(BM_FrameOverhead)->Unit(benchmark::kMicrosecond);

}  // namespace
