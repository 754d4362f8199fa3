#pragma once
// Checks of the store's files made before SQLite opens any of them: SQLite would block on a
// FIFO, replay a write-ahead log that belongs to another database, or open a file whose header
// it cannot write as read-only for good. Each check returns what is wrong, empty when nothing.
#include <cstdint>
#include <filesystem>
#include <string>

namespace bl {

// Stamped into every store file we create (PRAGMA application_id): "BSL1".
inline constexpr std::int32_t kStoreApplicationId = 0x42534c31;

// The store file itself (it exists): a regular file, opened without blocking, whose header is a
// SQLite header this game can read and write.
std::string store_file_problem(const std::filesystem::path& store);

// A companion (-wal or -shm) that is there but is not a regular file we may read and write.
std::string companion_problem(const std::filesystem::path& companion);

// The -wal beside a sound store file: empty when it may be replayed into it (or there is none);
// else why it belongs to another database or is not a log at all.
std::string wal_problem(const std::filesystem::path& store);

// Whether anything (even a dangling symbolic link) is at `path`.
bool something_at(const std::filesystem::path& path);

// SQLite's multi-line messages on one short line.
std::string one_line(std::string text);

}  // namespace bl
