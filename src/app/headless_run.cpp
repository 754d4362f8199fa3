#include "app/headless_run.h"

#include <cstdio>

#include "app/autopilot.h"
#include "app/wiring.h"
#include "engine/exit_signals.h"
#include "engine/store/instance_lock.h"
#include "platform/store.h"
#include "platform/texture.h"
#include "progress/keys.h"

#include <cstdlib>

#if BUSLINE_DESKTOP
#include "app/desktop/desktop.h"
#endif

namespace bl {

namespace {
constexpr float headless_frame_time = 1.0f / 60.0f;
// A headless demo without a frame limit plays one minute of game time.
constexpr long demo_frames = 60 * 60;
// An autopilot drive ends with its level; this only bounds one that does not (15 min).
constexpr long autopilot_frames = 60 * 60 * 15;
}  // namespace

// An autopilot drive starts straight in the driving scene of its mission level.
void start_autopilot_drive(App& app, int level) {
  keys::level_mode.set(app.store(), 1);
  keys::levels.set(app.store(), level);
  app.start(1);
}

// The autopilot demo: the driving scene of the chosen level, played until its result.
int run_autopilot(const RunOptions& options, int level) {
  // The result line is the demo's output; the log still goes to its file.
  AppConfig config = options.config;
  config.log_to_stderr = false;
  auto app = make_app(config);
  start_autopilot_drive(*app, level);
  const long frames = options.frames.value_or(autopilot_frames);
  long played = 0;
  Autopilot* pilot = find_autopilot(*app);
  while (played < frames && pilot && !pilot->finished() && !app->quit_requested() && !exit_requested()) {
    app->run_frame(headless_frame_time);
    ++played;
  }
  const bool won = pilot && pilot->result() && pilot->result()->won;
  const std::string line = pilot && pilot->result() ? pilot->result()->line
                                                     : "autopilot: level " + std::to_string(level) + " failed, the drive did not end";
  app->shutdown();
  std::printf("%s\n", line.c_str());
  return won ? 0 : 1;
}

int run_game(RunOptions options) {
  // One copy of the game per data directory, taken before the store opens, in
  // a window or headless. The signal handlers go in before SDL's, which then leaves them be.
  const DataDirs dirs = resolve_data_dirs(options.config.data_dir);
  InstanceLock lock = InstanceLock::acquire(dirs.store_file.parent_path());
  if (lock.refused()) {
    std::fprintf(stderr, "busline: %s\n", lock.message().c_str());
    return 1;
  }
  if (!lock.held()) std::fprintf(stderr, "busline: %s\n", lock.message().c_str());
  install_exit_signal_handlers();
  // --autopilot LEVEL: that mission played by the autopilot, in the window when there is one.
  std::optional<int> autopilot;
  if (auto it = options.config.options.find("autopilot"); it != options.config.options.end()) {
    std::string error;
    autopilot = parse_autopilot_level(it->second, error);
    if (!autopilot) {
      std::fprintf(stderr, "busline: %s\n", error.c_str());
      return 2;
    }
  }
#if BUSLINE_DESKTOP
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!options.headless && ((display && *display) || (wayland && *wayland))) {
    RunOptions desktop = options;
    desktop.config.headless = false;
    auto app = make_app(desktop.config);
    if (autopilot)
      start_autopilot_drive(*app, *autopilot);
    else
      app->start(0);
    if (auto front = make_desktop_front_end(*app)) {
      app->set_front_end(std::move(front));
      // The player's game opens links in the system browser (the game's own page in the
      // software centre); tests and scripts only record them.
      app->set_open_links_in_browser(true);
      run_desktop_frames(*app);
      return 0;
    }
    std::fprintf(stderr, "busline: no window could be opened, playing headless\n");
  }
#endif
  options.config.headless = true;
  set_ui_image_pixels(false);  // nothing is drawn
  // Nobody is there to close a shown advert: it plays to its end by itself.
  options.config.options.try_emplace("ad-auto-close", "5");
  if (autopilot) return run_autopilot(options, *autopilot);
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
