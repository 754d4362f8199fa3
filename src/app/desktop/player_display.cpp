// The player's display options on the desktop window.
#include "app/desktop/desktop_front_end.h"

#include "render/scene_renderer.h"

namespace bl {

namespace {

Uint32 fullscreen_flags(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::Fullscreen: return SDL_WINDOW_FULLSCREEN;
    case DisplayMode::Borderless: return SDL_WINDOW_FULLSCREEN_DESKTOP;
    default: return 0;
  }
}

}  // namespace

void DesktopFrontEnd::apply_player_options() {
  const PlayerOptions& o = app_.options();
  options_revision_ = app_.options_revision();
  redraw_ = true;
  if (renderer_ && quality_ && *quality_ != o.quality) renderer_->set_quality(o.quality);
  if (renderer_) quality_ = o.quality;
  // The benchmark draws without vsync, uncapped unless --max-fps asks for the cap a player
  // without vsync gets (to measure the pacing), whatever the options say.
  if (options_.bench_seconds) {
    vsync_ = false;
    SDL_GL_SetSwapInterval(0);
    if (app_.option("max-fps").empty()) limiter_.reset();
    else limiter_ = std::make_unique<FrameLimiter>(options_.max_fps);
    return;
  }
  // Vsync as asked (adaptive falls back to plain vsync where the driver has none); where the
  // display grants none (Xvfb never does) our own cap paces the frames.
  vsync_ = false;
  if (options_.vsync && o.vsync != VsyncMode::Off)
    vsync_ = (o.vsync == VsyncMode::Adaptive && SDL_GL_SetSwapInterval(-1) == 0) || SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) SDL_GL_SetSwapInterval(0);
  // The cap also paces skipped frames, which have no swap to wait on.
  frame_cap_ = app_.option("max-fps").empty() ? o.frame_cap : options_.max_fps;
  limiter_ = std::make_unique<FrameLimiter>(frame_cap_);
  // The display mode is set at start (unless --fullscreen was given) and then only when the
  // player changes it, so F11 keeps its own say in between.
  if (!display_) {
    if (!options_.fullscreen && o.display != DisplayMode::Windowed)
      SDL_SetWindowFullscreen(window_, fullscreen_flags(o.display));
  } else if (*display_ != o.display) {
    SDL_SetWindowFullscreen(window_, fullscreen_flags(o.display));
  }
  display_ = o.display;
}

}  // namespace bl
