/*
 * Builds the real desktop app for a test and drives it with frames and SDL events. SetUp prepares
 * the environment, then start() or start_game() makes the app; frames(), frame() and click() work
 * only after that, as they go through app_ and desktop_. Events wait in SDL's queue until the next
 * frame reads them. The colour helpers judge single pixels of a captured picture.
 */
#include "desktop/desktop_fixture.h"

#include <cstdlib>

#include "app/desktop/desktop.h"
#include "app/wiring.h"
#include "desktop/private_display.h"

namespace bl::test {

void DesktopTest::SetUp() {
  std::string error;
  ASSERT_TRUE(ensure_private_display(error)) << error;
  // These have to be set before the app is made, because SDL and OpenAL Soft read them when they
  // initialise. The final 1 replaces values inherited from the shell.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void DesktopTest::start(SceneBuilder build, std::map<std::string, std::string> options) {
  // The lambda runs before start_game returns, so holding build by reference is enough.
  start_game([&build](App& app) { app.scenes().register_scene(0, "DesktopTest", std::move(build)); },
             std::move(options));
}

void DesktopTest::start_game(std::function<void(App&)> before, std::map<std::string, std::string> options) {
  AppConfig config;
  config.headless = false;
  config.data_dir = dir_.path();
  config.log_to_stderr = false;
  // Frames run as fast as they draw: tests never wait on the wall clock.
  options.emplace("max-fps", "1000");
  config.options = std::move(options);
  app_ = make_app(std::move(config));
  if (before) before(*app_);
  app_->start(0);
  auto front = make_desktop_front_end(*app_);
  ASSERT_TRUE(front) << "no desktop front end";
  // A borrowed pointer, taken before the move: the app owns the front end from the next line on.
  desktop_ = dynamic_cast<DesktopFrontEnd*>(front.get());
  app_->set_front_end(std::move(front));
}

void DesktopTest::frames(int n) {
  for (int i = 0; i < n; ++i) app_->run_frame(1.0f / 60.0f);
}

const Picture& DesktopTest::frame() {
  // The request has to precede the frame whose picture is wanted.
  desktop_->request_capture();
  frames(1);
  return *desktop_->captured();
}

void DesktopTest::push(SDL_Event e) { SDL_PushEvent(&e); }

void DesktopTest::mouse_button(Uint32 type, Uint8 button, Vec2 p) {
  // Tests give points of the reference screen, while SDL's mouse events carry window coordinates.
  Vec2 w = desktop_->viewport().to_window(p);
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<int>(w.x);
  e.button.y = static_cast<int>(w.y);
  e.button.windowID = SDL_GetWindowID(desktop_->window());
  push(e);
}

void DesktopTest::click(Vec2 p) {
  // Both events are queued together, so the press and the release arrive in the same frame.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) mouse_button(type, SDL_BUTTON_LEFT, p);
}

namespace {
int ch(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
}  // namespace

// For example 0xC83020 passes: its red of 200 is over 100 and more than twice 48 and 32.
bool reddish(std::uint32_t c) { return ch(c, 16) > 100 && ch(c, 16) > 2 * ch(c, 8) && ch(c, 16) > 2 * ch(c, 0); }
bool greenish(std::uint32_t c) { return ch(c, 8) > 100 && ch(c, 8) > 2 * ch(c, 16) && ch(c, 8) > 2 * ch(c, 0); }
bool blueish(std::uint32_t c) { return ch(c, 0) > 100 && ch(c, 0) > 2 * ch(c, 16) && ch(c, 0) > 2 * ch(c, 8); }

bool near_rgb(std::uint32_t c, std::uint32_t e, int tol) {
  for (int s : {16, 8, 0})
    if (std::abs(ch(c, s) - ch(e, s)) > tol) return false;
  return true;
}

}  // namespace bl::test
