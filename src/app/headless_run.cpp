#include "app/headless_run.h"

#include <cstdio>

#include "app/wiring.h"
#include "engine/exit_signals.h"
#include "engine/store/instance_lock.h"

namespace bl {

namespace {
constexpr float headless_frame_time = 1.0f / 60.0f;
// A headless demo without a frame limit plays one minute of game time.
constexpr long demo_frames = 60 * 60;
}  // namespace

int run_game(RunOptions options) {
  options.config.headless = true;
  // One copy of the game per data directory, taken before the store opens.
  const DataDirs dirs = resolve_data_dirs(options.config.data_dir);
  InstanceLock lock = InstanceLock::acquire(dirs.store_file.parent_path());
  if (lock.refused()) {
    std::fprintf(stderr, "busline: %s\n", lock.message().c_str());
    return 1;
  }
  if (!lock.held()) std::fprintf(stderr, "busline: %s\n", lock.message().c_str());
  install_exit_signal_handlers();

  // Nobody is there to close a shown advert: it plays to its end by itself.
  options.config.options.try_emplace("ad-auto-close", "5");
  auto app = make_app(options.config);
  app->start(0);
  const long frames = options.frames.value_or(demo_frames);
  long played = 0;
  while (played < frames && !app->quit_requested() && !exit_requested()) {
    app->run_frame(headless_frame_time);
    ++played;
  }
  app->shutdown();
  std::printf("busline: played %ld frames headless (%.1f s of game time)\n", played, app->clock().time());
  return 0;
}

}  // namespace bl
