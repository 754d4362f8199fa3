#include "engine/log.h"

#include <cstdio>

namespace bl {

void rotate_log_files(const std::filesystem::path& path) {
  std::error_code ec;
  auto numbered = [&](int n) { return std::filesystem::path(path.string() + "." + std::to_string(n)); };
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

void EngineLog::line(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (options_.keep_in_memory) memory_.emplace_back(text);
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
