/*
 * Sends each line either to the log its thread is diverted to or through the repeat filter to
 * standard error and the file. One mutex covers the memory, the repeat count and the output;
 * end_repeats and write_out take no lock themselves, so line() and the destructor hold it around
 * them.
 */
#include "engine/log.h"

#include <cstdio>

namespace bl {

void rotate_log_files(const std::filesystem::path& path) {
  std::error_code ec;
  auto numbered = [&](int n) { return std::filesystem::path(path.string() + "." + std::to_string(n)); };
  // Oldest first, so each rename finds its target name free. A file that does not exist yet only
  // sets ec, which is ignored.
  std::filesystem::remove(numbered(2), ec);
  std::filesystem::rename(numbered(1), numbered(2), ec);
  std::filesystem::rename(path, numbered(1), ec);
}

EngineLog::EngineLog(Options options) : options_(std::move(options)) {
  if (!options_.file.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.file.parent_path(), ec);
    rotate_log_files(options_.file);
    file_.open(options_.file, std::ios::out | std::ios::trunc);
  }
}

EngineLog::~EngineLog() {
  std::lock_guard lock(mutex_);
  // Writes the count of a run still open at the end, which would otherwise be lost.
  end_repeats();
}

void EngineLog::divert_this_thread(Log* to) {
  // The id is stored before the pointer's release, so a thread that acquires the pointer in line()
  // sees the id too.
  divert_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  divert_.store(to, std::memory_order_release);
}

void EngineLog::line(std::string_view text) {
  if (Log* to = divert_.load(std::memory_order_acquire);
      to && divert_thread_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    to->line(text);
    return;
  }
  std::lock_guard lock(mutex_);
  // Kept before the repeat test: A, A, A, B is four lines in memory, but A, "... repeated 2
  // times", B in the file.
  if (options_.keep_in_memory) memory_.emplace_back(text);
  if (!last_.empty() && text == last_) {
    ++repeats_;
    return;
  }
  end_repeats();
  last_ = text;
  write_out(text);
}

void EngineLog::end_repeats() {
  if (repeats_ == 0) return;
  const std::size_t n = repeats_;
  repeats_ = 0;
  write_out("... repeated " + std::to_string(n) + (n == 1 ? " time" : " times"));
}

void EngineLog::write_out(std::string_view text) {
  if (options_.to_stderr) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_.is_open()) {
    file_ << text << '\n';
    file_.flush();
  }
}

std::vector<std::string> EngineLog::lines() const {
  std::lock_guard lock(mutex_);
  return memory_;
}

std::size_t EngineLog::line_count() const {
  std::lock_guard lock(mutex_);
  return memory_.size();
}

std::vector<std::string> EngineLog::lines_since(std::size_t from) const {
  std::lock_guard lock(mutex_);
  if (from >= memory_.size()) return {};
  return {memory_.begin() + static_cast<std::ptrdiff_t>(from), memory_.end()};
}

}  // namespace bl
