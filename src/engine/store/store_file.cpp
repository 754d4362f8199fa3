#include "engine/store/store_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

namespace bl {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kCreateTable = "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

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

// The write-ahead log starts with a 32-byte header: a magic number, the format version and a
// checksum over the first 24 bytes. SQLite quietly ignores a log whose header is wrong; we set
// it aside instead, so whatever it held is kept for inspection.
bool wal_header_valid(const fs::path& wal) {
  std::ifstream in(wal, std::ios::binary);
  std::array<unsigned char, 32> h{};
  if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return false;
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 | std::uint32_t(h[at + 2]) << 8 |
           std::uint32_t(h[at + 3]);
  };
  const std::uint32_t magic = be32(0);
  if ((magic & ~1u) != 0x377f0682u || be32(4) != 3007000u) return false;
  const bool big_endian_sums = magic & 1u;
  auto word = [&](std::size_t at) {
    if (big_endian_sums) return be32(at);
    return std::uint32_t(h[at + 3]) << 24 | std::uint32_t(h[at + 2]) << 16 | std::uint32_t(h[at + 1]) << 8 |
           std::uint32_t(h[at]);
  };
  std::uint32_t s0 = 0, s1 = 0;
  for (std::size_t at = 0; at < 24; at += 8) {
    s0 += word(at) + s1;
    s1 += word(at + 4) + s0;
  }
  return s0 == be32(24) && s1 == be32(28);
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
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(with_suffix(tmp, suffix), ec);  // a killed creation
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqliteDb db(raw);
  if (rc == SQLITE_OK) rc = exec_one(raw, "PRAGMA journal_mode=WAL");
  if (rc == SQLITE_OK) rc = exec_one(raw, kCreateTable);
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

Attempt try_open(const fs::path& path, Log& log) {
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  std::string error;
  if (!existed && !create_fresh(path, error)) return fail(Verdict::unusable, error);
  if (existed && !fs::is_regular_file(path, ec)) return fail(Verdict::damaged, "it is not a regular file");
  if (existed && fs::file_size(path, ec) == 0) return fail(Verdict::damaged, "the file is empty");

  int rc = SQLITE_OK;
  SqliteDb db = open_store_connection(path, error, rc);
  // A file that exists but cannot even be opened is unreadable (its permissions).
  if (!db) return fail(existed && (rc & 0xff) == SQLITE_CANTOPEN ? Verdict::damaged : verdict_for(rc), error);
  sqlite3* raw = db.get();
  const bool read_only = sqlite3_db_readonly(raw, "main") == 1;

  // Nothing is written before the file is known to be ours and sound: a file set aside stays
  // exactly as it was found.
  std::string text;
  rc = exec_one(raw, "PRAGMA quick_check", &text);
  if (rc != SQLITE_OK) return fail(verdict_for(rc), sqlite3_errmsg(raw));
  if (text != "ok") return fail(Verdict::damaged, text);
  rc = exec_one(raw, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'", &text);
  if (rc != SQLITE_OK) return fail(verdict_for(rc), sqlite3_errmsg(raw));
  const bool has_table = text != "0";

  Attempt a;
  int skipped = 0;
  if (has_table) {
    rc = load_values(raw, a.file.values, skipped);
    // A table of another shape belongs to some other program's file.
    if (rc != SQLITE_OK) {
      return fail((rc & 0xff) == SQLITE_ERROR ? Verdict::damaged : verdict_for(rc), sqlite3_errmsg(raw));
    }
  }
  if (!read_only) {
    std::string mode;
    rc = exec_one(raw, "PRAGMA journal_mode=WAL", &mode);
    if (rc == SQLITE_OK && mode != "wal") rc = SQLITE_ERROR;
    if (rc == SQLITE_OK && !has_table) {
      rc = exec_one(raw, kCreateTable);
    }
    // Failing to open something here concerns the -wal or -shm companions (a read-only
    // folder), not the store file itself: the file is left alone.
    if (rc != SQLITE_OK) return fail(Verdict::unusable, sqlite3_errmsg(raw));
  }
  if (skipped > 0) {
    log.line("Settings store: ignored " + std::to_string(skipped) + " entries of " + path.string() +
             " that hold neither an integer nor a float");
  }
  if (read_only) log.line("Settings store: " + path.string() + " is read-only; changes will not be saved");
  a.file.db = std::move(db);
  return a;
}

// Moves the file and its companions (-wal, -shm) aside under one new name, so SQLite can still
// open the set-aside copy together with its log. Returns the new name, empty when renaming failed.
fs::path move_aside(const fs::path& path, bool companions_only) {
  const fs::path target = aside_name(path);
  std::error_code ec;
  if (!companions_only) {
    fs::rename(path, target, ec);
    if (ec) return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path from = with_suffix(path, suffix);
    std::error_code missing;
    if (!fs::exists(from, missing)) continue;
    fs::rename(from, with_suffix(target, suffix), ec);
    if (ec) return {};
  }
  return target;
}

}  // namespace

fs::path aside_name(const fs::path& path) {
  for (int n = 1;; ++n) {
    const fs::path candidate = path.string() + ".damaged-" + std::to_string(n);
    std::error_code ec;
    if (!fs::exists(candidate, ec) && !fs::exists(with_suffix(candidate, "-wal"), ec)) return candidate;
  }
}

SqliteDb open_store_connection(const fs::path& path, std::string& error, int& rc) {
  sqlite3* raw = nullptr;
  // The file exists by now (create_fresh made it): never create an empty one here.
  rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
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

OpenedStoreFile open_store_file(const fs::path& path, Log& log) {
  std::error_code ec;
  const fs::path wal = with_suffix(path, "-wal");
  if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !wal_header_valid(wal)) {
    const fs::path aside = move_aside(path, true);
    log.line("Settings store: " + wal.string() + " is damaged (not a write-ahead log); " +
             (aside.empty() ? "could not move it aside"
                            : "moved it aside to " + with_suffix(aside, "-wal").string()) +
             "; the settings saved before it are kept");
  }

  Attempt first = try_open(path, log);
  if (first.verdict == Verdict::ok) return std::move(first.file);

  if (first.verdict == Verdict::damaged) {
    const fs::path aside = move_aside(path, false);
    if (aside.empty()) {
      log.line("Settings store: " + path.string() + " is damaged (" + first.reason +
               ") and could not be moved aside; settings will not be saved this session");
      return {};
    }
    log.line("Settings store: " + path.string() + " is damaged (" + first.reason + "); moved it aside to " +
             aside.string() + " and started with defaults");
    Attempt fresh = try_open(path, log);
    if (fresh.verdict == Verdict::ok) return std::move(fresh.file);
    first = std::move(fresh);
  }
  log.line("Settings store: cannot open " + path.string() + " (" + first.reason +
           "); settings will not be saved this session");
  return {};
}

}  // namespace bl
