/*
 * Saves the window as PNG files in two ways, by the F12 key and by the timed screenshot option,
 * and checks the files found on disk. The sizes come from the PNG headers alone, so no image is
 * decoded. The timed test also covers quitting at a set time.
 */
#include "desktop/desktop_fixture.h"

#include <fstream>

#include "engine/log.h"
#include "platform/log.h"

namespace bl::test {
namespace {

// Width and height from a PNG file's header, or 0 x 0 when it is not one.
std::pair<int, int> png_size(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!f.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  // Eight signature bytes and the first chunk's length and type come first, so the big-endian
  // width starts at byte 16 and the height at 20.
  auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
  return {be(16), be(20)};
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

TEST_F(DesktopTest, F12SavesTheWindowIntoTheScreenshotsFolder) {
  start([](Scene&) {});
  for (int i = 0; i < 2; ++i) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    push(e);
    frames(1);
  }
  auto shots = files_in(app().screenshots_dir());
  ASSERT_EQ(shots.size(), 2u) << "two presses in one second still make two files";
  for (auto& s : shots) EXPECT_EQ(png_size(s), std::make_pair(1280, 720)) << s;
}

TEST_F(DesktopTest, TimedScreenshotsAndQuitFollowAppTime) {
  auto a = dir() / "shots" / "a.png", b = dir() / "b.png";
  start([](Scene&) {}, {{"screenshot-at", "0.1:" + b.string() + "\n0.05:" + a.string() + "\nsoon:x.png"},
                        {"quit-at", "0.2"}});
  app().clock().set_time_scale(0.0f);  // a paused game still gets them
  frames(4);  // 0.067 s
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  // Seven frames make 0.117 s, past 0.1 but short of 0.2; six more make 0.217 s.
  frames(3);
  EXPECT_EQ(png_size(b), std::make_pair(1280, 720));
  EXPECT_FALSE(app().quit_requested());
  frames(6);
  EXPECT_TRUE(app().quit_requested());
  auto lines = app().log().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Ignored option: --screenshot-at soon:x.png"), lines.end());
}

}  // namespace
}  // namespace bl::test
