#pragma once
// Text from the feed in our own log lines: one line, printable, at most 200 bytes.
#include <string>
#include <string_view>

namespace bl::crosspromo {

inline std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s.substr(0, 200)) out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
  return out;
}

}  // namespace bl::crosspromo
