// Files the store cannot use: each gives one clear log line, the file is kept aside (never
// deleted) and the game starts on defaults with a store that saves again.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <random>

#include "store/store_fixture.h"
#include "support/reliability.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using test::count_lines;

// The generator is seeded afresh on each call, so the same length gives the same bytes and a
// failure can be repeated. A shorter result is a prefix of a longer one.
std::string random_bytes(std::size_t n) {
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A real store file holding `n` keys, closed (so everything is in the file, no log beside it).
void make_store(const fs::path& file, int n) {
  EngineLog log(test::quiet_log());
  SqliteStore store(file, log);
  for (int i = 0; i < n; ++i) store.set_int("key_" + std::to_string(i), i);
  store.app_quitting();
}

// `make` gets a path inside an empty temporary folder and must leave something there for the store
// to find.
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> make;
};

const Damage kDamages[] = {
    {"random bytes", [](const fs::path& f) { test::write_bytes(f, random_bytes(8192)); }},
    {"zero length", [](const fs::path& f) { test::write_bytes(f, ""); }},
    {"truncated",
     [](const fs::path& f) {
       make_store(f, 400);
       // The front half survives with its header intact, while pages that the header counts are
       // missing.
       fs::resize_file(f, fs::file_size(f) / 2);
     }},
    {"another program's database",
     [](const fs::path& f) {
       sqlite3* db = nullptr;
       sqlite3_open(f.c_str(), &db);
       // The table is named settings but has columns a, b and c, so finding the name alone is not
       // enough to accept the file.
       sqlite3_exec(db, "CREATE TABLE settings(a, b, c); INSERT INTO settings VALUES(1, 2, 3)", nullptr, nullptr,
                    nullptr);
       sqlite3_close(db);
     }},
    {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }},
    // The check reports several lines of problems: the log still gets one line.
    {"a damaged page inside",
     [](const fs::path& f) {
       make_store(f, 400);
       std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
       // 4096 * 2 + 8 is byte 8200, just inside the third 4096-byte page. The 600 bytes end at
       // 8799, so the file header stays valid and only a look at the deeper pages finds the
       // damage.
       io.seekp(4096 * 2 + 8);
       io << random_bytes(600);
     }},
};

TEST(StoreDamage, DamagedFileIsSetAsideAndTheGameStartsOnDefaults) {
  test::TableReport report("damaged store files");
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    report.begin();
    test::TempDir dir;
    const fs::path file = dir.path() / "settings.sqlite3";
    damage.make(file);
    // Both the kind and the bytes must be taken before the store opens, because opening moves the
    // damaged item to another name.
    const bool was_dir = fs::is_directory(file);
    const std::string before = was_dir ? "" : test::read_bytes(file);

    EngineLog log(test::quiet_log());
    {
      SqliteStore store(file, log);
      // Together with the next check this says the damage line is the only line, with no extra one
      // about creating the fresh store.
      EXPECT_EQ(log.line_count(), 1u);
      EXPECT_EQ(count_lines(log, "is damaged"), 1);
      EXPECT_EQ(log.lines().front().find('\n'), std::string::npos) << log.lines().front();
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(store.get_int("GameScore", 100), 100);
      EXPECT_FALSE(store.has_key("key_1"));
      store.set_int("GameScore", 150);
      EXPECT_TRUE(store.flush());
    }
    const fs::path aside = dir.path() / "settings.sqlite3.damaged-1";
    if (was_dir) {
      EXPECT_TRUE(fs::is_directory(aside));
    } else {
      // Comparing to a bool keeps thousands of binary bytes out of the failure output.
      EXPECT_TRUE(test::read_bytes(aside) == before) << "the file set aside was changed";
    }
    // The second open shares the log, so a count still at 1 shows that the replacement file itself
    // opens without complaint.
    SqliteStore again(file, log);
    EXPECT_EQ(again.get_int("GameScore", 100), 150);
    EXPECT_EQ(log.line_count(), 1u);
    report.end();
  }
}

TEST(StoreDamage, GarbageLogIsSetAsideAndTheFileKeepsItsValues) {
  test::TempDir dir;
  const fs::path file = dir.path() / "settings.sqlite3";
  make_store(file, 3);
  const std::string garbage = random_bytes(5000);
  // make_store has closed the store by now, so its values are in the main file and the garbage
  // replaces no saved data. That is why key_2 must still read 2 below.
  test::write_bytes(dir.path() / "settings.sqlite3-wal", garbage);

  EngineLog log(test::quiet_log());
  SqliteStore store(file, log);
  EXPECT_EQ(log.line_count(), 1u);
  EXPECT_EQ(count_lines(log, "settings.sqlite3-wal is damaged"), 1);
  EXPECT_EQ(store.get_int("key_2"), 2);
  // The suffix goes before -wal, so the set-aside log is named as the companion of
  // settings.sqlite3.damaged-1.
  EXPECT_TRUE(test::read_bytes(dir.path() / "settings.sqlite3.damaged-1-wal") == garbage);
  store.set_int("key_2", 20);
  EXPECT_TRUE(store.flush());
}

// A creation killed long ago, or something else, left a folder under the name a fresh store is
// built at: it is moved out of the way, never deleted, and the store saves.
TEST(StoreDamage, AFolderWhereAFreshStoreIsBuiltIsMovedOutOfTheWay) {
  test::TempDir dir;
  const fs::path file = dir.path() / "settings.sqlite3";
  fs::create_directory(dir.path() / "settings.sqlite3.new");
  // A file inside makes the folder non-empty, and finding its text under the new name later proves
  // the contents moved along. The main store file does not exist yet, so the store has to build a
  // fresh one.
  test::write_bytes(dir.path() / "settings.sqlite3.new" / "keep.txt", "mine");
  EngineLog log(test::quiet_log());
  {
    SqliteStore store(file, log);
    EXPECT_TRUE(store.persistent());
    store.set_int("GameScore", 5);
    EXPECT_TRUE(store.flush());
  }
  EXPECT_EQ(test::read_disk(file).count("GameScore"), 1u);
  EXPECT_EQ(test::read_bytes(dir.path() / "settings.sqlite3.new.damaged-1" / "keep.txt"), "mine");
}

TEST(StoreDamage, EachDamagedFileGetsItsOwnAsideName) {
  test::TempDir dir;
  const fs::path file = dir.path() / "settings.sqlite3";
  EngineLog log(test::quiet_log());
  for (int i = 1; i <= 2; ++i) {
    // Round two overwrites the good store that round one left behind. The sizes, 101 and then 102
    // bytes, tell which file got which aside name.
    test::write_bytes(file, random_bytes(100 + static_cast<std::size_t>(i)));
    SqliteStore store(file, log);
  }
  EXPECT_EQ(fs::file_size(dir.path() / "settings.sqlite3.damaged-1"), 101u);
  EXPECT_EQ(fs::file_size(dir.path() / "settings.sqlite3.damaged-2"), 102u);
}

// Permissions apply to the game's user, so these run as user nobody when the tests run as root.
TEST(StoreDamage, PermissionsTable) {
  // `prepare` runs in the parent as the user running the tests, `check` in the child. `check`
  // returns the failed expectations joined together, or an empty string when all hold.
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;
    std::function<std::string(const fs::path& dir)> check;
  };
  // Failures travel back as text because a gtest failure recorded in the forked child would never
  // reach the parent's results.
  auto expect = [](bool ok, const std::string& what) { return ok ? std::string() : what + "; "; };
  const Case cases[] = {
      {"unreadable file: set aside, defaults",
       [](const fs::path& dir) {
         make_store(dir / "settings.sqlite3", 3);
         fs::permissions(dir / "settings.sqlite3", fs::perms::none);
       },
       [&](const fs::path& dir) {
         EngineLog log(test::quiet_log());
         SqliteStore store(dir / "settings.sqlite3", log);
         store.set_int("tuto", 1);
         return expect(count_lines(log, "is damaged") == 1, "one damage line") +
                expect(!store.has_key("key_1"), "defaults") +
                expect(fs::exists(dir / "settings.sqlite3.damaged-1"), "kept aside") +
                expect(store.flush(), "saves to a fresh file");
       }},
      {"read-only file: values load, saving fails and keeps them",
       [](const fs::path& dir) {
         make_store(dir / "settings.sqlite3", 3);
         // When root prepares the file, user nobody is neither its owner nor in its group, so the
         // read bit for others is what lets the values load.
         fs::permissions(dir / "settings.sqlite3", fs::perms::owner_read | fs::perms::group_read |
                                                        fs::perms::others_read);
       },
       [&](const fs::path& dir) {
         EngineLog log(test::quiet_log());
         SqliteStore store(dir / "settings.sqlite3", log);
         store.set_int("key_1", 10);
         // The flush runs before the sum below because the operands of + have no fixed order, and
         // the failure line must be logged before it is counted.
         const bool flushed = store.flush();
         return expect(store.get_int("key_2") == 2, "values loaded") + expect(!flushed, "flush reports failure") +
                expect(count_lines(log, "could not save") == 1, "a failure line") +
                expect(store.get_int("key_1") == 10, "value kept in memory") +
                expect(!fs::exists(dir / "settings.sqlite3.damaged-1"), "file left in place");
       }},
      {"read-only folder: the game runs in memory",
       [](const fs::path& dir) {
         fs::create_directory(dir / "ro");
         // The execute bits let the child enter the folder; without write permission it cannot
         // create the store file there.
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
       },
       [&](const fs::path& dir) {
         EngineLog log(test::quiet_log());
         SqliteStore store(dir / "ro" / "settings.sqlite3", log);
         store.set_int("Sound", 0);
         return expect(!store.persistent(), "no file") + expect(count_lines(log, "cannot open") == 1, "a line") +
                expect(!store.flush(), "flush reports failure") + expect(store.get_int("Sound", 1) == 0, "kept");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // the unprivileged child works in it
    c.prepare(dir.path());
    EXPECT_EQ(test::in_child([&] { return c.check(dir.path()); }, true), "");
  }
}

TEST(StoreDamage, FullDiskFailsTheFlushAndTheNextTrySucceeds) {
  test::TempDir dir;
  const fs::path file = dir.path() / "settings.sqlite3";
  make_store(file, 3);
  // The ignored signal and the file size limit apply to the whole process, so they are confined to
  // a child and cannot spoil later tests.
  const std::string result = test::in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);  // writes past the limit then fail with EFBIG, as on a full disk
    EngineLog log(test::quiet_log());
    std::string out;
    {
      SqliteStore store(file, log);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      // Only the soft limit drops to 1024 bytes. Keeping the hard limit lets the same process
      // raise it again below, and the store is already open, so just the saving is hit.
      const rlimit full{1024, limit.rlim_max};
      setrlimit(RLIMIT_FSIZE, &full);
      store.set_int("GameScore", 300);
      store.set_int("key_1", 11);
      if (store.flush()) out += "flush claimed success on a full disk; ";
      // 120 frames of 1/60 s make two seconds of game time. The autosaves in it must add no
      // failure line to the one from the flush.
      for (int i = 0; i < 120; ++i) store.frame_end(1.0f / 60.0f);  // autosaves fail too
      if (count_lines(log, "could not save") != 1) out += "expected one failure line for flush and autosaves; ";
      if (store.get_int("GameScore") != 300) out += "value lost from memory; ";
      setrlimit(RLIMIT_FSIZE, &limit);
      // Nothing is set between the two flushes, so this one must still carry 300 and 11 from the
      // failed one. The disk is read only after the store closes.
      if (!store.flush()) out += "flush failed once space was back; ";
    }
    const auto disk = test::read_disk(file);
    if (std::get<int>(disk.at("GameScore")) != 300 || std::get<int>(disk.at("key_1")) != 11) {
      out += "values of the failed flush not saved by the next one; ";
    }
    return out;
  });
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace bl
