#pragma once
// The player's options file (options.json): read with every damage handled, written atomically.
#include <filesystem>
#include <string>

#include "platform/player_options.h"

namespace bl {

class Log;

// The options in the file. A missing file gives the defaults silently. A file that is not a
// JSON object of options is moved aside (to options.json.broken) with one log line, and the
// defaults are used, so the next save never overwrites what the player might want back. A
// value of the wrong kind or out of range takes its default or nearest value, with one log line.
PlayerOptions load_player_options(const std::filesystem::path& file, Log& log);

// Writes a temporary file beside it, flushes it to disk and renames it over the old one, so a
// crash leaves either the old or the new options. False (with one log line) when it fails.
bool save_player_options(const std::filesystem::path& file, const PlayerOptions& options, Log& log);

// The JSON text of the options (what the file holds).
std::string player_options_json(const PlayerOptions& options);

}  // namespace bl
