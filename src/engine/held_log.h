#pragma once
// A log that keeps its lines for later: what a scene's load writes ahead of the scene being let
// in is passed on then, so the game's log reads the same however early the work was done.
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace bl {

class HeldLog final : public Log {
 public:
  void line(std::string_view text) override;
  std::vector<std::string> lines() const override;
  std::size_t line_count() const override;
  // Writes the held lines to `log` and forgets them.
  void pass_on(Log& log);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace bl
