#pragma once
// A real desktop app for tests: a window on a private Xvfb display with Mesa's software OpenGL,
// OpenAL on its silent output, the scene built by the test, and frames of a fixed length.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/desktop/desktop_front_end.h"
#include "render/screenshot.h"
#include "support/test_app.h"

namespace bl::test {

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Makes the app with scene `build` and its desktop front end; options as on the command line.
  void start(SceneBuilder build, std::map<std::string, std::string> options = {});
  // The same with the game's own scenes, the menu first; `before` runs on the app before it
  // starts (store values).
  void start_game(std::function<void(App&)> before = {}, std::map<std::string, std::string> options = {});
  void frames(int n = 1);
  // Runs one frame and returns its picture.
  const Picture& frame();
  // Queues an SDL event for the next frame's input.
  void push(SDL_Event e);
  // A mouse button going down or up (SDL_MOUSEBUTTONDOWN / UP) at a point of the reference screen.
  void mouse_button(Uint32 type, Uint8 button, Vec2 reference_point);
  void click(Vec2 reference_point);

  App& app() { return *app_; }
  DesktopFrontEnd& desktop() { return *desktop_; }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<App> app_;
  DesktopFrontEnd* desktop_ = nullptr;
};

// Colour checks that hold across Mesa versions: a channel well above the others.
bool reddish(std::uint32_t rgb);
bool greenish(std::uint32_t rgb);
bool blueish(std::uint32_t rgb);
// Each channel within `tolerance` of the expected 0xRRGGBB.
bool near_rgb(std::uint32_t rgb, std::uint32_t expected, int tolerance = 6);

}  // namespace bl::test
