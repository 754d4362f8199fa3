#include "engine/store/store_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/store/store_checks.h"
#include "platform/web.h"

namespace bl {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kCreateTable = "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kStampApplicationId = "PRAGMA application_id = 1112755249";  // kStoreApplicationId
static_assert(kStoreApplicationId == 1112755249);

fs::path with_suffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

// How an attempt to open the file went: usable, damaged (set it aside) or unusable for another
// reason (a missing folder, a full disk, an I/O error), where the file is left alone.
enum class Verdict { ok, damaged, unusable };

struct Attempt {
  Verdict verdict = Verdict::ok;
  std::string reason;
  OpenedStoreFile file;
};

Verdict verdict_for(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Verdict::damaged;
    default:
      return Verdict::unusable;
  }
}

Attempt fail(Verdict verdict, std::string reason) {
  Attempt a;
  a.verdict = verdict;
  a.reason = std::move(reason);
  return a;
}

// Runs a statement that returns at most one text row (pragmas); the row goes to `out`.
int exec_one(sqlite3* db, const char* sql, std::string* out = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW && out) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    *out = text ? reinterpret_cast<const char*>(text) : "";
  }
  if (rc == SQLITE_ROW) rc = SQLITE_DONE;
  const int fin = sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? fin : rc;
}

// Reads every stored value. Integers outside 32 bits, texts and blobs were not written by the
// game: they are skipped and counted. SQLite turns a NaN into NULL, so NULL reads as NaN.
int load_values(sqlite3* db, std::vector<std::pair<std::string, StoreValue>>& out, int& skipped) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const int type = sqlite3_column_type(stmt, 1);
    const sqlite3_int64 i = sqlite3_column_int64(stmt, 1);
    if (!key) {
      ++skipped;
    } else if (type == SQLITE_INTEGER && i >= std::numeric_limits<int>::min() &&
               i <= std::numeric_limits<int>::max()) {
      out.emplace_back(key, static_cast<int>(i));
    } else if (type == SQLITE_FLOAT) {
      out.emplace_back(key, static_cast<float>(sqlite3_column_double(stmt, 1)));
    } else if (type == SQLITE_NULL) {
      out.emplace_back(key, std::numeric_limits<float>::quiet_NaN());
    } else {
      ++skipped;
    }
  }
  const int fin = sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? fin : rc;
}

// Builds an empty store beside `path` and renames it into place, so that a game killed on its
// very first start leaves either no file or a whole one, never an empty file that would read as
// damage next time.
bool create_fresh(const fs::path& path, std::string& error) {
  const fs::path tmp = with_suffix(path, ".new");
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // A killed creation left a file behind: it goes. Anything else under that name (a folder)
    // is not ours to delete: it is moved out of the way.
    const fs::path leftover = with_suffix(tmp, suffix);
    if (!something_at(leftover)) continue;
    if (fs::is_regular_file(fs::symlink_status(leftover, ec))) fs::remove(leftover, ec);
    else fs::rename(leftover, aside_name(leftover), ec);
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqliteDb db(raw);
  if (rc == SQLITE_OK) rc = exec_one(raw, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = exec_one(raw, kCreateTable);
  if (rc == SQLITE_OK) rc = exec_one(raw, kStampApplicationId);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    db.reset();
    fs::remove(tmp, ec);
    return false;
  }
  db.reset();  // closing copies the log into the file and removes it
  fs::rename(tmp, path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // the new name survives a power loss too
    ::close(dir);
  }
  return true;
}

// What the objects in the file are: ours is exactly one table of one shape.
struct Schema {
  bool empty = true;
  bool ours = false;
  bool has_settings = false;
};

int read_schema(sqlite3* db, Schema& schema) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  int rows = 0;
  bool exact = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(stmt, col);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    ++rows;
    if (text(1) == "settings") schema.has_settings = true;
    if (text(0) == "table" && text(1) == "settings" && text(2) == kCreateTable) exact = true;
  }
  schema.empty = rows == 0;
  schema.ours = rows == 1 && exact;
  const int fin = sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? fin : rc;
}

enum class Access { writable, read_only, immutable };

SqliteDb open_connection(const fs::path& path, Access access, std::string& error, int& rc) {
  sqlite3* raw = nullptr;
  if (access == Access::immutable) {
    // Read as a file that nothing changes: no lock, no -shm, so it reads in a read-only folder.
    const std::string uri = file_url(path) + "?immutable=1";
    rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  } else {
    // The file exists by now (create_fresh made it): never create an empty one here.
    rc = sqlite3_open_v2(path.c_str(), &raw, access == Access::writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                         nullptr);
  }
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Checkpoints run on a thread of their own, never inside a commit on the frame thread.
  sqlite3_wal_autocheckpoint(raw, 0);
  return db;
}

Attempt try_open(const fs::path& path, Log& log, Access access) {
  const bool existed = something_at(path);
  std::string error;
  if (!existed && (access != Access::writable || !create_fresh(path, error)))
    return fail(Verdict::unusable, existed ? "" : error.empty() ? "there is no file" : error);
  if (std::string why = store_file_problem(path); !why.empty()) return fail(Verdict::damaged, why);

  int rc = SQLITE_OK;
  SqliteDb db = open_connection(path, access, error, rc);
  if (!db) return fail(verdict_for(rc), one_line(error));
  sqlite3* raw = db.get();
  // Until the file is known to be ours, closing it must not copy a log into it.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (access == Access::writable && sqlite3_db_readonly(raw, "main") == 1) return fail(Verdict::unusable, "the file is read-only");

  // Nothing is written before the file is known to be ours and sound: a file set aside stays
  // exactly as it was found.
  std::string text;
  rc = exec_one(raw, "PRAGMA quick_check", &text);
  if (rc != SQLITE_OK) return fail(verdict_for(rc), one_line(sqlite3_errmsg(raw)));
  if (text != "ok") return fail(Verdict::damaged, one_line(text));
  rc = exec_one(raw, "PRAGMA application_id", &text);
  if (rc != SQLITE_OK) return fail(verdict_for(rc), one_line(sqlite3_errmsg(raw)));
  const long long id = std::atoll(text.c_str());
  Schema schema;
  rc = read_schema(raw, schema);
  if (rc != SQLITE_OK) return fail(verdict_for(rc), one_line(sqlite3_errmsg(raw)));
  // Files from before the id was stamped carry 0: they are ours when their one table is.
  if (id != 0 && id != kStoreApplicationId)
    return fail(Verdict::damaged, "it is another program's database (application id " + text + ")");
  if (!schema.ours && (id != 0 || !schema.empty)) {
    return fail(Verdict::damaged, schema.has_settings ? "its settings table has another shape"
                                  : schema.empty      ? "its settings table is missing"
                                                      : "it is another program's database");
  }

  Attempt a;
  int skipped = 0;
  if (schema.ours) {
    rc = load_values(raw, a.file.values, skipped);
    if (rc != SQLITE_OK) return fail(verdict_for(rc), one_line(sqlite3_errmsg(raw)));
  }
  if (access == Access::writable) {
    std::string mode;
    rc = exec_one(raw, "PRAGMA journal_mode=WAL", &mode);
    if (rc == SQLITE_OK && mode != "wal") rc = SQLITE_ERROR;
    if (rc == SQLITE_OK && !schema.ours) rc = exec_one(raw, kCreateTable);
    if (rc == SQLITE_OK && id == 0) rc = exec_one(raw, kStampApplicationId);
    // Failing here concerns the disk or the -wal/-shm companions (a read-only folder, a full
    // disk), not what the file holds: it is left alone.
    if (rc != SQLITE_OK) return fail(Verdict::unusable, one_line(sqlite3_errmsg(raw)));
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  if (skipped > 0) {
    log.line("Settings store: ignored " + std::to_string(skipped) + " entries of " + path.string() +
             " that hold neither an integer nor a float");
  }
  a.file.db = std::move(db);
  return a;
}

// Moves the file and/or its companions (-wal, -shm) aside under the name `target`, so SQLite
// can still open the set-aside copy together with its log. False when a rename failed.
bool move_aside(const fs::path& path, const fs::path& target, std::initializer_list<const char*> suffixes) {
  std::error_code ec;
  for (const char* suffix : suffixes) {
    const fs::path from = with_suffix(path, suffix);
    if (!something_at(from)) continue;
    fs::rename(from, with_suffix(target, suffix), ec);
    if (ec) return false;
  }
  return true;
}

// Why a file that reads cannot be written, in words a player can act on.
std::string why_not_writable(const fs::path& path, const std::string& reason) {
  if (::access(path.c_str(), W_OK) != 0) return "the file is read-only";
  const fs::path dir = path.parent_path();
  if (::access(dir.c_str(), W_OK) != 0) return "the folder " + dir.string() + " is read-only (" + std::strerror(errno) + ")";
  return reason;
}

}  // namespace

fs::path aside_name(const fs::path& path) {
  for (int n = 1;; ++n) {
    const fs::path candidate = path.string() + ".damaged-" + std::to_string(n);
    if (!something_at(candidate) && !something_at(with_suffix(candidate, "-wal")) &&
        !something_at(with_suffix(candidate, "-shm")))
      return candidate;
  }
}

SqliteDb open_store_connection(const fs::path& path, std::string& error, int& rc) {
  return open_connection(path, Access::writable, error, rc);
}

SqliteDb reopen_store_for_writing(const fs::path& path, Log& log) {
  Attempt a = try_open(path, log, Access::writable);
  return a.verdict == Verdict::ok ? std::move(a.file.db) : nullptr;
}

OpenedStoreFile open_store_file(const fs::path& path, Log& log) {
  auto damaged_line = [&](const fs::path& what, const std::string& why, const fs::path& aside, const char* after) {
    log.line("Settings store: " + what.string() + " is damaged (" + why + "); " +
             (aside.empty() ? "could not move it aside" : "moved it aside to " + aside.string()) + after);
  };
  // The -shm is only an index of the log that SQLite rebuilds: one that is not a file of ours
  // goes aside alone, and the settings stay.
  const fs::path shm = with_suffix(path, "-shm");
  if (std::string why = companion_problem(shm); !why.empty()) {
    const fs::path aside = aside_name(path);
    damaged_line(shm, why, move_aside(path, aside, {"-shm"}) ? with_suffix(aside, "-shm") : fs::path(),
                 "; the settings are kept");
  }
  const fs::path wal = with_suffix(path, "-wal");
  std::string pre_damage;
  if (std::string why = companion_problem(wal); !why.empty()) {
    pre_damage = "its write-ahead log: " + why;
  } else if (std::string why = wal_problem(path); !why.empty()) {
    const fs::path aside = aside_name(path);
    damaged_line(wal, why, move_aside(path, aside, {"-wal", "-shm"}) ? with_suffix(aside, "-wal") : fs::path(),
                 "; the settings saved before it are kept");
  }

  Attempt first = pre_damage.empty() ? try_open(path, log, Access::writable) : fail(Verdict::damaged, pre_damage);
  if (first.verdict == Verdict::ok) return std::move(first.file);

  if (first.verdict == Verdict::damaged) {
    const fs::path aside = aside_name(path);
    // A log written for another database makes a sound file look foreign: the file alone is
    // tried once more before it goes aside too.
    std::error_code ec;
    if (pre_damage.empty() && fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 &&
        move_aside(path, aside, {"-wal", "-shm"})) {
      Attempt alone = try_open(path, log, Access::writable);
      if (alone.verdict == Verdict::ok) {
        damaged_line(wal, "with it " + first.reason + ": it belongs to another database", with_suffix(aside, "-wal"),
                     "; the settings saved before it are kept");
        return std::move(alone.file);
      }
    }
    if (!move_aside(path, aside, {"", "-wal", "-shm"})) {
      log.line("Settings store: " + path.string() + " is damaged (" + first.reason +
               ") and could not be moved aside; settings will not be saved this session");
      return {};
    }
    damaged_line(path, first.reason, aside, " and started with defaults");
    Attempt fresh = try_open(path, log, Access::writable);
    if (fresh.verdict == Verdict::ok) return std::move(fresh.file);
    first = std::move(fresh);
  } else if (something_at(path)) {
    // A sound file that cannot be written (a read-only file or folder, a full disk) is still
    // read, so the player plays with their progress; each save tries writing again.
    Attempt ro = try_open(path, log, Access::read_only);
    if (ro.verdict == Verdict::unusable) ro = try_open(path, log, Access::immutable);
    if (ro.verdict == Verdict::ok) {
      ro.file.read_only_reason = why_not_writable(path, first.reason);
      log.line("Settings store: could not save to " + path.string() + " (" + ro.file.read_only_reason +
               "); playing with the saved progress, and every save tries again");
      return std::move(ro.file);
    }
  }
  log.line("Settings store: cannot open " + path.string() + " (" + first.reason +
           "); settings will not be saved this session");
  return {};
}

}  // namespace bl
