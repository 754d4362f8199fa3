// Entering the driving scene from the menu: the menu loads level 3 in the background (the
// mission chosen while the menu runs, as it is by the time an advert break ends), the
// player presses play, and the frame that lets the held load in is timed (wall time; the menu
// frames before it run at the real frame rate, so a background worker gets the time it would
// have in the game). Reported beside it: the slowest menu frame while the load ran in the
// background (the frame thread's CPU time), the first frame of the drive, and the whole scene
// built in one go (a plain load) in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app/wiring.h"
#include "engine/app.h"
#include "frontend/main_menu.h"
#include "progress/keys.h"
#include "support/test_app.h"

namespace {

constexpr float frame_time = 1.0f / 60.0f;
constexpr int level = 3;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::unique_ptr<bl::App> menu_app(const bl::test::TempDir& dir) {
  bl::AppConfig config;
  config.data_dir = dir.path();
  config.log_to_stderr = false;
  config.log_to_file = false;
  return bl::make_app(config);
}

// The menu starts in free drive; the player then picks the mission.
void choose_mission(bl::App& app) {
  bl::keys::level_mode.set(app.store(), 1);
  bl::keys::levels.set(app.store(), level);
}

double timed_frame(bl::App& app) {
  const auto t = Clock::now();
  app.run_frame(frame_time);
  return ms_since(t);
}

// The frame thread's own work in a frame: its CPU time, which other processes on a busy
// machine do not inflate as they do wall time.
double frame_cpu_ms(bl::App& app) {
  timespec a{}, b{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
  app.run_frame(frame_time);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
  return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

void BM_SceneActivation(benchmark::State& state) {
  double activation = 0, first_frame = 0, full_build = 0, worst_menu_frame = 0;
  for (auto _ : state) {
    bl::test::TempDir dir;
    auto app = menu_app(dir);
    app->start(0);
    // A second and a half of menu at 60 frames a second of real time, as a player sees it
    // before pressing play: the background load starts 0.2 s in.
    auto next = Clock::now();
    for (int i = 0; i < 90; ++i) {
      worst_menu_frame = std::max(worst_menu_frame, frame_cpu_ms(*app));
      if (i == 0) choose_mission(*app);
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    bl::MainMenu::Instance->gameplay_active();
    // Pictures the load read ahead are decoded on a worker first: the menu plays on till then.
    double a = timed_frame(*app);
    while (app->scenes().current_index() != 1) a = timed_frame(*app);
    const double f = timed_frame(*app);
    state.SetIterationTime(a / 1000.0);
    activation += a;
    first_frame += f;
    app->shutdown();
    app.reset();

    bl::test::TempDir plain_dir;
    auto plain = menu_app(plain_dir);
    plain->start(0);
    plain->run_frame(frame_time);
    choose_mission(*plain);
    plain->scenes().load(1);
    full_build += timed_frame(*plain);
    plain->shutdown();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["activation_ms"] = activation / n;
  state.counters["first_frame_ms"] = first_frame / n;
  state.counters["full_build_ms"] = full_build / n;
  state.counters["worst_menu_frame_ms"] = worst_menu_frame;
}
BENCHMARK(BM_SceneActivation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
