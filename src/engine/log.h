#pragma once
// The engine's log: every line goes to each sink (standard error, a file, memory). Standard
// error and the file collapse a run of equal lines into the first one and a line
// "... repeated N times", so a line written every frame cannot flood them; memory keeps all.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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
  ~EngineLog() override;

  void line(std::string_view text) override;
  std::vector<std::string> lines() const override;
  std::size_t line_count() const override;
  // Lines from index `from` on (for scripts' `mark`).
  std::vector<std::string> lines_since(std::size_t from) const;
  // Until called again with null, lines the calling thread writes go to `to` instead (a scene
  // built ahead holds its lines until it is let in); other threads' lines still come here.
  void divert_this_thread(Log* to);

 private:
  void write_out(std::string_view text);
  void end_repeats();

  Options options_;
  std::atomic<Log*> divert_{nullptr};
  std::atomic<std::thread::id> divert_thread_{};
  std::string last_;        // the last line written out
  std::size_t repeats_ = 0;  // equal lines since, not yet written
  mutable std::mutex mutex_;
  std::vector<std::string> memory_;
  std::ofstream file_;
};

// Rotates `path` to path.1, path.1 to path.2 (keeping the last three), before a new log starts.
void rotate_log_files(const std::filesystem::path& path);

}  // namespace bl
