#pragma once
// Opening the store's SQLite file. A file that cannot be used (damaged, truncated, empty, not a
// database, unreadable, another program's database, a table of another shape, a write-ahead log
// that is not one or belongs to another database) is moved aside next to it, never deleted,
// with one log line, and a fresh file takes its place. A sound file that cannot be written is
// opened read-only.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace bl {

// A stored value: the game keeps 32-bit integers and floats.
using StoreValue = std::variant<int, float>;

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

struct OpenedStoreFile {
  SqliteDb db;  // null when no file could be opened: the store then runs in memory only
  std::vector<std::pair<std::string, StoreValue>> values;
  // Set when the file could only be opened for reading: why saves cannot land yet.
  std::string read_only_reason;
};

OpenedStoreFile open_store_file(const std::filesystem::path& path, Log& log);

// Opens a connection to the existing store file with the settings every connection of ours uses
// (no automatic checkpoints, a busy timeout); the file itself says it is in WAL mode. Null on failure, with the reason in `error`
// and SQLite's result code in `rc`.
SqliteDb open_store_connection(const std::filesystem::path& path, std::string& error, int& rc);

// A connection that can write the store, when the file can be opened for writing now (after a
// read-only start); null otherwise.
SqliteDb reopen_store_for_writing(const std::filesystem::path& path, Log& log);

// The next free name for setting `path` aside: path.damaged-1, path.damaged-2, ...
std::filesystem::path aside_name(const std::filesystem::path& path);

}  // namespace bl
