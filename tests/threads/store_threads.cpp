// The store from several threads at once (the ad network's events write and flush it from the
// network's own thread): no race, nothing lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/store/sqlite_store.h"
#include "support/test_app.h"

namespace bl {
namespace {

TEST(StoreThreads, FourWritersWhileTheFrameThreadFlushesAndAutosaves) {
  test::TempDir dir;
  const auto file = dir.path() / "settings.sqlite3";
  EngineLog::Options quiet;
  quiet.to_stderr = false;
  EngineLog log(quiet);
  constexpr int kThreads = 4, kKeys = 8, kRounds = 300;
  auto key = [](int t, int k) { return "t" + std::to_string(t) + "_" + std::to_string(k); };
  {
    SqliteStore::Options options;
    options.checkpoint_pages = 16;  // the checkpoint thread joins in too
    SqliteStore store(file, log, options);
    std::atomic<int> done{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int round = 1; round <= kRounds; ++round) {
          for (int k = 0; k < kKeys; ++k) store.set_int(key(t, k), round);
          store.set_float("km", static_cast<float>(round));
          EXPECT_EQ(store.get_int(key(t, 0)), round);
          if (t == 0 && round % 50 == 0) {
            EXPECT_TRUE(store.flush());  // like a reward payout
          }
        }
        ++done;
      });
    }
    while (done.load() < kThreads) {
      EXPECT_TRUE(store.flush());
      store.frame_end(0.5f);
      (void)store.has_key("km");
    }
    for (auto& w : writers) w.join();
    store.app_quitting();
  }
  SqliteStore reopened(file, log);
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(reopened.get_int(key(t, k)), kRounds) << key(t, k);
  }
  EXPECT_EQ(reopened.get_float("km"), static_cast<float>(kRounds));
  EXPECT_EQ(log.line_count(), 0u);
}

}  // namespace
}  // namespace bl
