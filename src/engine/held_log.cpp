/*
 * Buffers lines under one mutex until pass_on takes them.
 */
#include "engine/held_log.h"

namespace bl {

void HeldLog::line(std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(text);
}

std::vector<std::string> HeldLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::size_t HeldLog::line_count() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

void HeldLog::pass_on(Log& log) {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the buffer under the lock and the writing happens after it is released, so
    // a slow `log` does not hold up line().
    lines.swap(lines_);
  }
  for (const std::string& line : lines) log.line(line);
}

}  // namespace bl
