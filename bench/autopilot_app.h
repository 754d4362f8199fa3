#pragma once
// The game's own app on a data folder, logging nowhere, with the autopilot set to play
// mission `level` once the app starts. Like the headless game, it reads the HUD's pictures for
// their size only: nothing is drawn.
#include <filesystem>
#include <memory>
#include <string>

#include "app/wiring.h"
#include "engine/app.h"
#include "platform/store.h"
#include "platform/texture.h"
#include "progress/keys.h"

namespace bl::bench {

inline std::unique_ptr<App> make_autopilot_app(const std::filesystem::path& data_dir, int level) {
  AppConfig config;
  config.data_dir = data_dir;
  config.log_to_stderr = false;
  config.log_to_file = false;
  config.options.try_emplace("autopilot", std::to_string(level));
  set_ui_image_pixels(false);
  auto app = make_app(config);
  keys::level_mode.set(app->store(), 1);
  keys::levels.set(app->store(), level);
  return app;
}

}  // namespace bl::bench
