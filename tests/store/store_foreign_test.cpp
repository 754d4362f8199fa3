// Store files that are not ours or that would stop every future save: each is set aside (never
// written into), the log names the cause on one line, and the next save works. A sound file
// that can only be read is played read-only and saved once it can be written again.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include "store/store_fixture.h"
#include "support/reliability.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using test::count_lines;

constexpr uid_t kNobody = 65534;

void make_store(const fs::path& file, int n) {
  EngineLog log(test::quiet_log());
  SqliteStore store(file, log);
  for (int i = 0; i < n; ++i) store.set_int("key_" + std::to_string(i), i);
  store.app_quitting();
}

void sql(const fs::path& file, const char* statements) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void flip_bit(const fs::path& file, std::streamoff at, unsigned char bit) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(at);
  char c = 0;
  f.get(c);
  f.seekp(at);
  f.put(static_cast<char>(c ^ bit));
}

// Another program's WAL-mode database, left with its log (its page 1 included) uncheckpointed.
void foreign_wal_beside(const fs::path& store) {
  const fs::path other = store.parent_path() / "other.db";
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE people(name);"
                     "INSERT INTO people VALUES('x')", nullptr, nullptr, nullptr);
    _exit(0);  // killed before it closes: the log stays
  }
  waitpid(pid, nullptr, 0);
  fs::copy_file(other.string() + "-wal", store.string() + "-wal", fs::copy_options::overwrite_existing);
}

enum class Outcome {
  set_aside,   // the whole store goes aside; a fresh one starts on defaults
  kept,        // a companion goes aside; the player's values stay
};

struct Case {
  const char* name;
  std::function<void(const fs::path& store)> make;
  const char* cause;            // in the one "is damaged" line
  Outcome outcome;
  bool other_owner = false;     // the companions belong to another user (needs root to arrange)
};

const Case kCases[] = {
    {"another program's database",
     [](const fs::path& f) { sql(f, "CREATE TABLE people(name, age); INSERT INTO people VALUES('a', 1)"); },
     "another program's database", Outcome::set_aside},
    {"a symbolic link to another program's database",
     [](const fs::path& f) {
       sql(f.parent_path() / "theirs.db", "CREATE TABLE people(name)");
       fs::create_symlink(f.parent_path() / "theirs.db", f);
     },
     "another program's database", Outcome::set_aside},
    {"our table under another program's application id",
     [](const fs::path& f) {
       make_store(f, 3);
       sql(f, "PRAGMA application_id = 7");
     },
     "application id 7", Outcome::set_aside},
    {"a flipped bit in header byte 18", [](const fs::path& f) { make_store(f, 3), flip_bit(f, 18, 0x04); },
     "file format versions", Outcome::set_aside},
    {"a flipped bit in header byte 47", [](const fs::path& f) { make_store(f, 3), flip_bit(f, 47, 0x01); },
     "schema format 5", Outcome::set_aside},
    {"a settings view",
     [](const fs::path& f) { sql(f, "CREATE TABLE t(key, value); CREATE VIEW settings AS SELECT * FROM t"); },
     "another shape", Outcome::set_aside},
    {"a settings table without its unique key",
     [](const fs::path& f) { sql(f, "CREATE TABLE settings(key TEXT, value); INSERT INTO settings VALUES('key_1', 1)"); },
     "another shape", Outcome::set_aside},
    {"a FIFO in the store's place", [](const fs::path& f) { mkfifo(f.c_str(), 0600); }, "a FIFO", Outcome::set_aside},
    {"a FIFO as the write-ahead log",
     [](const fs::path& f) { make_store(f, 3), mkfifo((f.string() + "-wal").c_str(), 0600); },
     "write-ahead log: it is a FIFO", Outcome::set_aside},
    {"a write-ahead log of another user",
     [](const fs::path& f) { make_store(f, 3), test::write_bytes(f.string() + "-wal", ""); },
     "owned by user 0", Outcome::set_aside, true},
    {"a folder as the -shm",
     [](const fs::path& f) { make_store(f, 3), fs::create_directory(f.string() + "-shm"); }, "it is a folder",
     Outcome::kept},
    {"a FIFO as the -shm", [](const fs::path& f) { make_store(f, 3), mkfifo((f.string() + "-shm").c_str(), 0600); },
     "it is a FIFO", Outcome::kept},
    {"a dangling symbolic link as the -shm",
     [](const fs::path& f) { make_store(f, 3), fs::create_symlink(f.parent_path() / "gone", f.string() + "-shm"); },
     "a symbolic link", Outcome::kept},
    {"a -shm of another user",
     [](const fs::path& f) { make_store(f, 3), test::write_bytes(f.string() + "-shm", std::string(32768, '\0')); },
     "owned by user 0", Outcome::kept, true},
    {"another database's write-ahead log", [](const fs::path& f) { make_store(f, 3), foreign_wal_beside(f); },
     "belongs to another database", Outcome::kept},
    {"a write-ahead log beside a file not in write-ahead mode",
     [](const fs::path& f) {
       make_store(f, 3);
       sql(f, "PRAGMA journal_mode=DELETE");
       foreign_wal_beside(f);
     },
     "not in write-ahead mode", Outcome::kept},
};

// What the child (the game's user) finds; "" when every expectation holds.
std::string play(const Case& c, const fs::path& file, const std::string& before) {
  alarm(20);  // a store that blocks on a FIFO ends the child instead of the test run
  auto expect = [](bool ok, const std::string& what) { return ok ? std::string() : what + "; "; };
  std::string out;
  EngineLog log(test::quiet_log());
  {
    SqliteStore store(file, log);
    const auto lines = log.lines();
    out += expect(lines.size() == 1, "one log line, got " + std::to_string(lines.size()));
    out += expect(count_lines(log, "is damaged") == 1 && count_lines(log, c.cause) == 1,
                  "a damage line naming \"" + std::string(c.cause) + "\"");
    out += expect(count_lines(log, "read-only") == 0 && count_lines(log, "will not be saved") == 0, "no read-only line");
    out += expect(store.has_key("key_1") == (c.outcome == Outcome::kept), "values kept only with the store file");
    store.set_int("GameScore", 150);
    out += expect(store.flush(), "the next save works");
  }
  for (const std::string& line : log.lines())
    if (line.find('\n') != std::string::npos) out += "a log line over several lines; ";
  SqliteStore again(file, log);
  out += expect(again.get_int("GameScore") == 150, "saved value read back");
  const fs::path aside = file.string() + ".damaged-1";
  if (c.outcome == Outcome::set_aside) {
    struct stat st {};
    out += expect(::lstat(aside.c_str(), &st) == 0, "the store set aside");
    if (!before.empty()) out += expect(test::read_bytes(aside) == before, "the file set aside unchanged");
  }
  for (const fs::path& f : {file.parent_path() / "theirs.db"})
    if (fs::exists(f)) out += expect(test::read_bytes(f).find("settings") == std::string::npos, "the target not written");
  return out;
}

TEST(StoreForeign, EveryStateThatWouldStopSavingIsSetAsideAndTheNextSaveWorks) {
  test::TableReport report("store files not ours or that stop saving");
  for (const Case& c : kCases) {
    if (c.other_owner && geteuid() != 0) continue;  // only the superuser can hand files to another user
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path file = dir.path() / "settings.sqlite3";
    c.make(file);
    struct stat st {};
    const bool regular = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string before = regular && c.outcome == Outcome::set_aside ? test::read_bytes(file) : "";
    if (geteuid() == 0) {
      // The game runs as user nobody: the folder and its files are its own, except the
      // companions that belong to another user in the case.
      for (const fs::path& p : {dir.path(), file, fs::path(file.string() + "-wal"), fs::path(file.string() + "-shm"),
                                dir.path() / "theirs.db"})
        if (!c.other_owner || p == dir.path() || p == file) lchown(p.c_str(), kNobody, kNobody);
    }
    const std::string result = test::in_child([&] { return play(c, file, before); }, true);
    report.add(result.empty());
    EXPECT_EQ(result, "");
  }
}

// A readable store that cannot be written is played with the player's values, said once, and
// saved as soon as it can be written again.
TEST(StoreForeign, AStoreThatCannotBeWrittenIsPlayedReadOnlyAndSavedOnceWritable) {
  struct Case {
    const char* name;
    const char* cause;
    std::function<void(const fs::path& folder)> block, unblock;
  };
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const Case cases[] = {
      {"a read-only folder", "is read-only",
       [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
       [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_all); }},
      // Writes past the limit fail with EFBIG, as on a full disk.
      {"a full disk", "could not save",
       [&](const fs::path&) {
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit full{1024, limit.rlim_max};
         setrlimit(RLIMIT_FSIZE, &full);
       },
       [&](const fs::path&) { setrlimit(RLIMIT_FSIZE, &limit); }},
  };
  test::TableReport report("store files that cannot be written");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path folder = dir.path() / "game";
    const fs::path file = folder / "settings.sqlite3";
    const std::string result = test::in_child(
        [&] {
          auto expect = [](bool ok, const std::string& what) { return ok ? std::string() : what + "; "; };
          fs::create_directory(folder);
          make_store(file, 3);
          c.block(folder);
          EngineLog log(test::quiet_log());
          std::string out;
          {
            SqliteStore store(file, log);
            out += expect(store.get_int("key_2") == 2, "the player's values");
            out += expect(count_lines(log, "could not save") == 1 && count_lines(log, c.cause) == 1,
                          "one line naming the cause");
            out += expect(!store.save_problem().empty(), "a problem to show");
            store.set_int("key_1", 10);
            out += expect(!store.flush(), "a save fails while it cannot be written");
            for (int i = 0; i < 120; ++i) store.frame_end(1.0f / 60.0f);
            out += expect(log.line_count() == 1, "no further lines while it stays so");
            c.unblock(folder);
            out += expect(store.flush(), "the save lands once it can be written");
            out += expect(store.save_problem().empty(), "the problem is gone");
          }
          const auto disk = test::read_disk(file);
          out += expect(disk.count("key_1") && std::get<int>(disk.at("key_1")) == 10, "the change on disk");
          out += expect(disk.count("key_2") && std::get<int>(disk.at("key_2")) == 2, "the old values on disk");
          return out;
        },
        true);
    report.add(result.empty());
    EXPECT_EQ(result, "");
  }
}

}  // namespace
}  // namespace bl
