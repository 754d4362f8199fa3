// The store's behaviour through its interface: defaults, values kept across runs, and when it
// saves by itself (counted in frames of unscaled time, never by the wall clock).
#include <cmath>
#include <limits>

#include "progress/keys.h"
#include "store/store_fixture.h"

namespace bl {
namespace {

using test::read_disk;

struct StoreTest : ::testing::Test {
  test::TempDir dir;
  EngineLog log{test::quiet_log()};
  std::filesystem::path file = dir.path() / "settings.sqlite3";
};

TEST_F(StoreTest, FreshInstallReadsTheFirstRunState) {
  SqliteStore store(file, log);
  ASSERT_TRUE(store.persistent());
  // The first-run state: 100 cash, sound on, non-personalised ads, everything else 0.
  const std::map<std::string_view, int> expected{{"GameScore", 100}, {"Sound", 1}, {"npa", 1}};
  for (const keys::IntKey* key : keys::int_keys) {
    auto it = expected.find(key->name);
    EXPECT_EQ(key->get(store), it == expected.end() ? 0 : it->second) << key->name;
    EXPECT_FALSE(store.has_key(key->name)) << key->name;
  }
  EXPECT_EQ(keys::km.get(store), 0.0f);
  EXPECT_EQ(keys::get_ias_ad_slot(store, 0), 0);
  EXPECT_EQ(log.line_count(), 0u);
}

TEST_F(StoreTest, ValuesSurviveARestartExactly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  {
    SqliteStore store(file, log);
    store.set_int("GameScore", -7);
    store.set_int("levels", std::numeric_limits<int>::max());
    store.set_int("Unlock", std::numeric_limits<int>::min());
    store.set_float("km", 1234.5678f);
    store.set_float("odd", nan);
    store.set_float("tiny", std::numeric_limits<float>::denorm_min());
    keys::set_ias_ad_slot(store, 2, 5);
    ASSERT_TRUE(store.flush());
  }
  SqliteStore store(file, log);
  EXPECT_EQ(store.get_int("GameScore", 100), -7);
  EXPECT_EQ(store.get_int("levels"), std::numeric_limits<int>::max());
  EXPECT_EQ(store.get_int("Unlock"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.get_float("km"), 1234.5678f);
  EXPECT_TRUE(std::isnan(store.get_float("odd")));
  EXPECT_EQ(store.get_float("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store.get_int("IAS_ADSlot_2"), 5);
  EXPECT_EQ(log.line_count(), 0u);
}

TEST_F(StoreTest, KeysAreCaseSensitiveAndTyped) {
  SqliteStore store(file, log);
  keys::ad_target_gift.set(store, 1);
  EXPECT_EQ(keys::reward_gift.get(store), 0);  // "AdForgift" and "ad_for_gift" are two keys
  EXPECT_EQ(store.get_int("adforgift", 9), 9);
  store.set_float("km", 2.5f);
  EXPECT_EQ(store.get_int("km", 4), 4);  // a float is not read as an integer, nor the other way
  EXPECT_EQ(store.get_float("AdForgift", 0.5f), 0.5f);
  store.set_int("km", 3);  // a write replaces the type too
  EXPECT_EQ(store.get_int("km"), 3);
}

TEST_F(StoreTest, ReadModifyWriteStartsFromTheReadersDefault) {
  {
    SqliteStore store(file, log);
    EXPECT_EQ(keys::game_score.add(store, 100), 200);  // a win on a fresh install
    keys::km.add(store, 1.5f);
    store.app_quitting();
  }
  for (int run = 0; run < 2; ++run) {  // the odometer keeps growing over restarts
    SqliteStore store(file, log);
    keys::km.add(store, 1.0f);
    store.app_quitting();
  }
  SqliteStore store(file, log);
  EXPECT_EQ(keys::game_score.get(store), 200);
  EXPECT_EQ(keys::km.get(store), 3.5f);
  keys::game_score.set(store, std::numeric_limits<int>::max() - 10);
  EXPECT_EQ(keys::game_score.add(store, 100), std::numeric_limits<int>::max());  // no overflow
}

TEST_F(StoreTest, AutosavesOneSecondOfUnscaledTimeAfterTheFirstUnsavedChange) {
  const float frame = 1.0f / 60.0f;
  SqliteStore store(file, log);
  // The autosave commits on the store's thread; waiting for it shows whether one was asked for.
  auto disk = [&] {
    store.wait_for_background();
    return read_disk(file);
  };
  for (int i = 0; i < 120; ++i) store.frame_end(frame);  // nothing pending: the clock does not run
  store.set_int("Sound", 0);
  for (int i = 0; i < 30; ++i) store.frame_end(frame);
  store.set_int("counts", 1);  // a second change does not push the save back
  for (int i = 0; i < 29; ++i) store.frame_end(frame);
  EXPECT_TRUE(disk().empty());
  store.frame_end(frame);  // 60 frames: one second
  EXPECT_EQ(disk(), (std::map<std::string, StoreValue>{{"Sound", 0}, {"counts", 1}}));

  store.set_int("Sound", 1);  // the next change starts a new second
  for (int i = 0; i < 59; ++i) store.frame_end(frame);
  EXPECT_EQ(std::get<int>(disk().at("Sound")), 0);
  store.frame_end(frame);
  EXPECT_EQ(std::get<int>(disk().at("Sound")), 1);
}

TEST_F(StoreTest, SavesOnPauseAndQuit) {
  struct Case {
    const char* name;
    std::function<void(SqliteStore&)> event;
  };
  const Case cases[] = {
      {"pause", [](SqliteStore& s) { s.app_paused(true); }},
      {"quit", [](SqliteStore& s) { s.app_quitting(); }},
  };
  SqliteStore store(file, log);
  int value = 0;
  for (const Case& c : cases) {
    store.set_int("PlayerNo", ++value);
    c.event(store);
    EXPECT_EQ(std::get<int>(read_disk(file).at("PlayerNo")), value) << c.name;
  }
  store.set_int("PlayerNo", 99);
  store.app_paused(false);  // coming back saves nothing
  EXPECT_EQ(std::get<int>(read_disk(file).at("PlayerNo")), value);
  {
    SqliteStore other(dir.path() / "other.sqlite3", log);
    other.set_int("tuto", 1);
  }  // closed without quitting, as a killed game: nothing more is saved
  EXPECT_TRUE(read_disk(dir.path() / "other.sqlite3").empty());
}

TEST_F(StoreTest, CheckpointsKeepTheLogShort) {
  SqliteStore::Options options;
  options.checkpoint_pages = 8;
  SqliteStore store(file, log, options);
  // Bursts of flushes with quiet moments between them, as a game makes them.
  for (int burst = 0; burst < 20; ++burst) {
    for (int i = 0; i < 15; ++i) {
      store.set_int("levels", burst * 100 + i);
      ASSERT_TRUE(store.flush());
    }
    store.wait_for_background();
  }
  EXPECT_GT(store.checkpoints(), 0);
  // Without checkpoints the log would hold a page for each of the 300 commits; with them it
  // starts over after each burst.
  EXPECT_LT(std::filesystem::file_size(dir.path() / "settings.sqlite3-wal"), 40u * 4096u);
}

}  // namespace
}  // namespace bl
