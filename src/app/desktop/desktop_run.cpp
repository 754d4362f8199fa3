#include <algorithm>
#include <chrono>

#include "app/desktop/bench_scene.h"
#include "app/desktop/desktop.h"
#include "engine/app.h"
#include "engine/exit_signals.h"
#include "engine/scene_runtime.h"
#include "platform/ad_network.h"

namespace bl {

namespace {
// Far above the game's own scene numbers.
constexpr int bench_scene_index = 90;
}  // namespace

void run_desktop_frames(App& app) {
  if (!app.option("bench-render").empty()) {
    if (app.option("bench-scene") == "stand-in") {
      app.scenes().register_scene(bench_scene_index, "RenderBench", build_bench_scene);
      app.scene_runtime().load_now(bench_scene_index);
    } else {
      app.ads().set_auto_close(0.0);
      app.scene_runtime().load_now(1);
    }
  }
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  while (!app.quit_requested() && !exit_requested()) {
    Clock::time_point now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // A stall of 2 s reaches the game as a 0.1 s step; the rest of the lost time is dropped.
    app.run_frame(std::clamp(dt, 0.0f, 0.1f));
  }
  app.shutdown();
}

}  // namespace bl
