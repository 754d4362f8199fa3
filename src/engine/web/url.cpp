#include <cctype>

#include "platform/web.h"

namespace bl {

namespace {
// Only `s` is folded, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool is_http_url(std::string_view url) {
  std::size_t rest = starts_with_nocase(url, "https://") ? 8 : starts_with_nocase(url, "http://") ? 7 : 0;
  return rest != 0 && url.size() > rest && url[rest] != '/';
}

bool is_openable_link(std::string_view url) {
  if (url.empty() || url.size() > 2048 || url.front() == '-' || !is_http_url(url)) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

std::optional<std::filesystem::path> file_url_path(std::string_view url) {
  if (!starts_with_nocase(url, "file://")) return std::nullopt;
  std::string_view rest = url.substr(7);
  // Nine characters go, not ten, leaving the slash that the next check demands.
  if (starts_with_nocase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    // A % without two hex digits after it stays literal.
    if (c == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      c = static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    path += c;
  }
  return std::filesystem::path(path);
}

std::string file_url(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  // Unsigned bytes keep the table index within 0..15: 0xC3 becomes "%C3".
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace bl
