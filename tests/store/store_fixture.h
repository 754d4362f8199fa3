#pragma once
// Shared by the store's tests: a quiet in-memory log, a reader that looks at
// what is really on disk, and child processes (for kills, limits and an unprivileged user).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/log.h"
#include "engine/store/sqlite_store.h"
#include "support/test_app.h"

namespace bl::test {

inline EngineLog::Options quiet_log() {
  EngineLog::Options o;
  o.to_stderr = false;
  return o;
}

// The values a separate read-only connection finds in the file (with its write-ahead log).
std::map<std::string, StoreValue> read_disk(const std::filesystem::path& db);

// Runs `body` in a forked child and returns what it returned ("" for success), or a note on how
// the child died. With `unprivileged`, a child running as root first becomes user nobody, so
// file permissions apply to it.
std::string in_child(const std::function<std::string()>& body, bool unprivileged = false);

// Lines of `log` that contain `part`.
int count_lines(const Log& log, const std::string& part);

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace bl::test
