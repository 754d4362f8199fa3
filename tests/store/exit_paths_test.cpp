// The real game, headless, ended every way it can end: the normal ways save everything, a kill
// loses at most the last second of changes, and a second copy on the same data directory is
// refused.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "store/store_fixture.h"
#include "support/reliability.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Two seconds of play set "GameScore" (the autosave puts it on disk), then "Sound" is changed
// and the game goes on with frames of 0.1 us, so ten million frames would have to pass before
// an autosave saved that change: only the way the game ends can save it.
constexpr const char* kPlay = R"(start
store set GameScore 555
dt 0.1
frames 20
store set Sound 0
dt 0.0000001
)";

class Game {
 public:
  // The script and its output go in `files` (the data directory unless given).
  Game(const fs::path& dir, const std::string& script_text, const fs::path& files = {}) {
    const fs::path where = files.empty() ? dir : files;
    const fs::path script = where / ("play-" + std::to_string(counter_++) + ".scn");
    test::write_bytes(script, script_text);
    out_ = where / (script.filename().string() + ".out");
    pid_ = fork();
    if (pid_ == 0) {
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execl(BUSLINE_BINARY, BUSLINE_BINARY, "script", "--data-dir", dir.c_str(), script.c_str(), nullptr);
      _exit(127);
    }
  }
  // Waits for the game to end; its wait status.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return status;
  }
  void signal(int sig) { kill(pid_, sig); }
  // What the game printed.
  std::string output() const { return test::read_bytes(out_); }

 private:
  static inline int counter_ = 0;
  pid_t pid_ = -1;
  fs::path out_;
};

// Waits (a bounded time) until the store file holds `key` = `value`: the game got that far.
bool wait_for_disk(const fs::path& file, const std::string& key, int value) {
  for (int i = 0; i < 400; ++i) {
    const auto disk = test::read_disk(file);
    auto it = disk.find(key);
    if (it != disk.end() && std::get<int>(it->second) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(ExitPaths, NormalEndsSaveEverythingAndAKillLosesAtMostTheLastSecond) {
  struct Case {
    const char* name;
    int sig;              // 0: the game ends by itself (its window closed, its script done)
    bool sound_saved;     // the change made after the last autosave
  };
  const Case cases[] = {
      {"the app ends the normal way", 0, true},
      {"SIGTERM", SIGTERM, true},
      {"SIGINT", SIGINT, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGKILL", SIGKILL, false},
  };
  test::TableReport report("ways the game ends");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report.begin();
    test::TempDir dir;
    const fs::path file = dir.path() / "settings.sqlite3";
    Game game(dir.path(), std::string(kPlay) + (c.sig ? "frames 2000000000\n" : "frames 10\n"));
    ASSERT_TRUE(wait_for_disk(file, "GameScore", 555)) << game.output();
    if (c.sig) game.signal(c.sig);
    const int status = game.wait();
    EXPECT_EQ(WIFSIGNALED(status), c.sig == SIGKILL) << "status " << status;
    const auto disk = test::read_disk(file);
    EXPECT_EQ(std::get<int>(disk.at("GameScore")), 555);
    EXPECT_EQ(disk.count("Sound") == 1, c.sound_saved);
    if (c.sound_saved && disk.count("Sound")) {
      EXPECT_EQ(std::get<int>(disk.at("Sound")), 0);
    }
    report.end();
  }
}

// Also when the first copy made the data directory itself: it is created before the lock.
TEST(ExitPaths, SecondCopyOnTheSameDataDirectoryIsRefused) {
  for (const char* sub : {"", "made-by-the-game"}) {
    SCOPED_TRACE(*sub ? "a new data directory" : "an existing data directory");
    test::TempDir tmp;
    const fs::path dir = tmp.path() / sub;
    Game first(dir, std::string(kPlay) + "frames 2000000000\n", tmp.path());
    ASSERT_TRUE(wait_for_disk(dir / "settings.sqlite3", "GameScore", 555)) << first.output();
    Game second(dir, "start\nstore set GameScore 1\nstore flush\n", tmp.path());
    const int status = second.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
    EXPECT_NE(second.output().find("Another copy of busline is already running"), std::string::npos)
        << second.output();
    first.signal(SIGTERM);
    first.wait();
    EXPECT_EQ(std::get<int>(test::read_disk(dir / "settings.sqlite3").at("GameScore")), 555);
  }
}

}  // namespace
}  // namespace bl
