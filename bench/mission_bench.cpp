// A whole mission headless: level 3 played by the autopilot at 60 frames a second with 50
// traffic vehicles, from building the scene to the level's result (or the mission's 350 s when
// the level has no route). Reports simulated seconds per wall second, with and without the
// scene's build and first frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/autopilot.h"
#include "autopilot_app.h"
#include "engine/app.h"
#include "platform/traffic.h"
#include "support/test_app.h"

namespace {

constexpr float frame_time = 1.0f / 60.0f;
constexpr double mission_seconds = 350.0;
constexpr int level = 3;

void BM_MissionHeadless(benchmark::State& state) {
  double simulated = 0.0, wall = 0.0, load = 0.0;
  int vehicles = 0;
  bool won = false;
  for (auto _ : state) {
    state.PauseTiming();
    bl::test::TempDir dir;
    auto app = bl::bench::make_autopilot_app(dir.path(), level);
    state.ResumeTiming();

    const auto begin = std::chrono::steady_clock::now();
    app->start(1);
    app->run_frame(frame_time);
    const auto loaded = std::chrono::steady_clock::now();
    load += std::chrono::duration<double>(loaded - begin).count();
    vehicles = app->traffic().total_vehicles();
    bl::Autopilot* pilot = bl::find_autopilot(*app);
    const bool has_route = pilot && !pilot->route.empty();
    const double start = app->clock().time();
    while (app->clock().time() - start < mission_seconds + 60.0) {
      app->run_frame(frame_time);
      if (has_route ? pilot->finished() : app->clock().time() - start >= mission_seconds) break;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    simulated += app->clock().time() - start;
    won = pilot && pilot->won();

    state.PauseTiming();
    app->shutdown();
    app.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_wall_s"] = simulated / wall;
  // The same without the scene's build and first frame (the city, the level, 50 vehicles).
  state.counters["drive_sim_s_per_wall_s"] = simulated / (wall - load);
  state.counters["load_ms"] = 1000.0 * load / static_cast<double>(state.iterations());
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["vehicles"] = vehicles;
  state.counters["won"] = won;
}
BENCHMARK(BM_MissionHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
