/*
 * Walks the plugin's text through views and copies a name only when appending it, so the output
 * never points into the input.
 */
#include "crosspromo/package_list.h"

#include <cctype>

namespace bl::crosspromo {

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
}  // namespace

bool append_package_names(std::string_view list, std::vector<std::string>& out) {
  std::string_view rest = trim(list);
  // Removing a character from an empty view is undefined, so this must come first.
  if (rest.empty()) return false;
  // "a.b,c.d," becomes "a.b,c.d" and gives two names; without the closing separator the last name
  // would lose a letter.
  rest.remove_suffix(1);
  bool any = false;
  for (;;) {
    auto comma = rest.find(',');
    std::string_view piece = trim(rest.substr(0, comma));
    if (!piece.empty()) {
      out.emplace_back(piece);
      any = true;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return any;
}

}  // namespace bl::crosspromo
