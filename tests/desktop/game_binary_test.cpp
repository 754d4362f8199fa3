#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>


#include "desktop/private_display.h"
#include "render/screenshot.h"
#include "support/test_app.h"

extern char** environ;

namespace bl::test {
namespace {

struct GameRun {
  int status = -1;
  std::string out;
};

// Runs the game binary with `args` on the private display; what it prints is kept.
GameRun run_game(std::vector<std::string> args) {
  args.insert(args.begin(), BUSLINE_BINARY);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  GameRun r;
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, BUSLINE_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char buf[4096];
  for (ssize_t n; rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, n);
  close(fds[0]);
  if (rc == 0) waitpid(pid, &r.status, 0);
  return r;
}


// Pixels (every fourth row and column) for which `test` holds.
template <class Test>
int count_pixels(const Picture& p, Test test) {
  int n = 0;
  for (int y = 0; y < p.height; y += 4)
    for (int x = 0; x < p.width; x += 4) n += test(p.rgb_at(x, y)) ? 1 : 0;
  return n;
}

// The buttons' default paint, give or take shading and hover.
bool button_yellow(std::uint32_t c) {
  int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 200 && g > 150 && g < 220 && b < 110;
}

class GameBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ensure_private_display(error)) << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  TempDir dir_;
};

TEST_F(GameBinaryTest, TheGameOpensItsWindowTakesTimedScreenshotsAndQuitsOnTime) {
  auto shot = dir_.path() / "menu.png";
  GameRun r = run_game({"--data-dir", dir_.path().string(), "--max-fps", "240", "--screenshot-at",
                    "0.5:" + shot.string(), "--quit-at", "1"});
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
  Picture p;
  std::string error;
  ASSERT_TRUE(read_png(shot, p, error)) << error;
  EXPECT_EQ(p.width, 1280);
  EXPECT_EQ(p.height, 720);
  // A real picture: the menu's panels and texts, not one flat colour, and its buttons.
  const std::uint32_t corner = p.rgb_at(0, 0);
  EXPECT_GT(count_pixels(p, [&](std::uint32_t c) { return c != corner; }), 20);
  EXPECT_GT(count_pixels(p, button_yellow), 200);
}

TEST_F(GameBinaryTest, TheRenderBenchmarkDrivesAndPrintsItsFrameTimes) {
  auto shot = dir_.path() / "drive.png";
  GameRun r = run_game({"--data-dir", dir_.path().string(), "--bench-render", "0.5", "--screenshot-at",
                        "1:" + shot.string()});
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_NE(r.out.find("render bench: frames "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" ms, p99/p50 "), std::string::npos) << r.out;
  // The drive: the sky above the city and the driving controls over it.
  Picture p;
  std::string error;
  ASSERT_TRUE(read_png(shot, p, error)) << error;
  auto sky = [](std::uint32_t c) { return (c & 0xFF) > 150 && (c & 0xFF) > (c >> 16) + 40; };
  EXPECT_GT(count_pixels(p, sky), 100);
  EXPECT_GT(count_pixels(p, button_yellow), 500);
}

}  // namespace
}  // namespace bl::test
