#pragma once
// The diagnostic log: plain text lines, one per call, exactly the texts the game quotes. Safe
// to call from any thread (ad network events arrive on the network's thread).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class Log {
 public:
  virtual ~Log() = default;
  virtual void line(std::string_view text) = 0;
  // Lines kept in memory (tests and scripts); a copy, taken under the log's lock.
  virtual std::vector<std::string> lines() const = 0;
  virtual std::size_t line_count() const = 0;
};

}  // namespace bl
