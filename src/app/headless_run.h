#pragma once
// Playing the game outside scripts: the desktop player, or headless with a fixed frame time.
#include <optional>

#include "engine/app.h"

namespace bl {

struct RunOptions {
  AppConfig config;
  bool headless = false;
  std::optional<long> frames;  // headless: stop after this many frames
};

int run_game(RunOptions options);

}  // namespace bl
