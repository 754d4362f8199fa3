#include "app/headless_run.h"

#include <cstdio>

#include "app/wiring.h"

namespace bl {

namespace {
constexpr float headless_frame_time = 1.0f / 60.0f;
// A headless demo without a frame limit plays one minute of game time.
constexpr long demo_frames = 60 * 60;
}  // namespace

int run_game(RunOptions options) {
  options.config.headless = true;
  auto app = make_app(options.config);
  app->start(0);
  const long frames = options.frames.value_or(demo_frames);
  long played = 0;
  while (played < frames && !app->quit_requested()) {
    app->run_frame(headless_frame_time);
    ++played;
  }
  app->shutdown();
  std::printf("busline: played %ld frames headless (%.1f s of game time)\n", played, app->clock().time());
  return 0;
}

}  // namespace bl
