#pragma once
// The game's options (from the command line or a script's `option`) checked before any app
// starts, so a bad value is a clear error rather than a silent default.
#include <map>
#include <string>

namespace bl {

// What is wrong with the first bad option, or empty when all are good.
std::string check_game_options(const std::map<std::string, std::string>& options);

}  // namespace bl
