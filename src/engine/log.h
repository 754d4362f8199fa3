#pragma once
// The engine's log: every line goes to each sink (standard error, a file, memory).
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/log.h"

namespace bl {

class EngineLog : public Log {
 public:
  struct Options {
    bool to_stderr = true;
    bool keep_in_memory = true;
    std::filesystem::path file;  // empty: no file; the last three files are kept
  };
  explicit EngineLog(Options options);
  EngineLog() : EngineLog(Options{}) {}

  void line(std::string_view text) override;
  std::vector<std::string> lines() const override;
  std::size_t line_count() const override;
  // Lines from index `from` on (for scripts' `mark`).
  std::vector<std::string> lines_since(std::size_t from) const;

 private:
  Options options_;
  mutable std::mutex mutex_;
  std::vector<std::string> memory_;
  std::ofstream file_;
};

// Rotates `path` to path.1, path.1 to path.2 (keeping the last three), before a new log starts.
void rotate_log_files(const std::filesystem::path& path);

}  // namespace bl
