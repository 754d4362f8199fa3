// A game killed at any moment (SIGKILL: no handler, no clean-up) reopens to exactly the values of
// its last completed save, flush or autosave, never to part of one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "store/store_fixture.h"
#include "support/reliability.h"

namespace bl {
namespace {

constexpr int kKeys = 20;

std::string key(int k) { return "key_" + std::to_string(k); }

// Writes round after round of every key, saving each round (flush and autosave in turn), and
// reports each completed round on `report`. Never returns: it is killed.
[[noreturn]] void write_until_killed(const std::filesystem::path& file, int report) {
  EngineLog log(test::quiet_log());
  SqliteStore::Options options;
  options.checkpoint_pages = 4;  // checkpoints run often, so kills also land in the middle of one
  SqliteStore store(file, log, options);
  for (int round = 1;; ++round) {
    for (int k = 0; k < kKeys; ++k) store.set_int(key(k), round);
    store.set_float("km", static_cast<float>(round));
    if (round % 2 == 1) {
      if (!store.flush()) _exit(3);
    } else {
      store.frame_end(1.0f);  // the autosave's cheap commit, on the store's thread
      store.wait_for_background();
    }
    if (write(report, &round, sizeof round) != sizeof round) _exit(4);
  }
}

TEST(StoreCrash, KilledAtRandomMomentsReopensToTheLastCompletedSave) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "settings.sqlite3";
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int last_seen = -1;  // the round the previous reopen found (-1: nothing saved yet)
  test::TableReport report("kill -9 of a saving store");
  for (int kill_no = 0; kill_no < 200; ++kill_no) {
    report.begin();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      write_until_killed(file, fds[1]);
    }
    close(fds[1]);
    usleep(static_cast<useconds_t>(delay_us(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    int reported = 0, round = 0;
    while (read(fds[0], &round, sizeof round) == sizeof round) reported = round;
    close(fds[0]);

    EngineLog log(test::quiet_log());
    SqliteStore store(file, log);
    ASSERT_EQ(log.line_count(), 0u) << "kill " << kill_no << ": " << log.lines().front();
    // A round counts from 1 in each run; a run that saved nothing leaves the previous values.
    const int base = reported == 0 ? last_seen : reported;
    const int found = store.get_int(key(0), -1);
    ASSERT_TRUE(found == base || found == reported + 1 || (reported == 0 && found == 1))
        << "kill " << kill_no << ": found round " << found << ", last reported " << reported;
    for (int k = 1; k < kKeys; ++k) ASSERT_EQ(store.get_int(key(k), -1), found) << "kill " << kill_no << ", a mix";
    ASSERT_EQ(store.get_float("km", -1.0f), found == -1 ? -1.0f : static_cast<float>(found));
    last_seen = found;
    report.end();
  }
}

}  // namespace
}  // namespace bl
