#pragma once
// The picture's quality presets (RenderQuality, one of the player's options). `low` draws as the game always has (no shadows, no
// anti-aliasing): for software OpenGL and old laptops. `high` adds the sun's shadow map, a sky
// with a sun and horizon haze, and 4x anti-aliasing where the driver grants it.
#include <string>
#include <string_view>

#include "platform/player_options.h"

namespace bl {

// `--quality` when it says low or high; otherwise (empty, "auto" or unknown, the latter with
// `error` set) the GL renderer string decides: software renderers start on low.
RenderQuality choose_quality(std::string_view option, std::string_view gl_renderer, std::string* error = nullptr);
const char* quality_name(RenderQuality q);

}  // namespace bl
