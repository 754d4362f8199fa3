/*
 * Turns an image address into a cache key, a version stamp and a file name. split_url_parts cuts
 * the address, version_stamp reads part 1 of that cut, and cache_name joins a key and a stamp into
 * one name. Plain names stay readable, while others are rebuilt from a small character set plus a
 * hash.
 */
#include "crosspromo/banner_cache.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/files.h"

namespace bl::crosspromo {

namespace {
bool plain_char(unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; }

bool plain_name(std::string_view s) {
  if (s.empty() || s.size() > 64 || s.front() == '.' || s.front() == '-') return false;
  for (unsigned char c : s)
    if (!plain_char(c)) return false;
  return true;
}

// The dot counts towards the size, so one to eight characters may follow it: ".png" passes, "."
// fails.
bool plain_extension(std::string_view ext) {
  if (ext.size() < 2 || ext.size() > 9) return false;
  for (unsigned char c : ext.substr(1))
    if (!std::isalnum(c)) return false;
  return true;
}

std::string hash_hex(std::string_view s) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  static const char* hex = "0123456789abcdef";
  std::string out(8, '0');
  // Filled from the last digit backwards, which keeps leading zeros: 0x1a2b gives "00001a2b".
  for (int i = 7; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = hex[h & 15];
  return out;
}
}  // namespace

// "a?12?b" gives "a", "12" and "b". An empty address still gives one empty part, so parts[0] can
// be read without a test.
std::vector<std::string> split_url_parts(std::string_view url) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t q = url.find('?', start);
    parts.emplace_back(url.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start));
    if (q == std::string_view::npos) return parts;
    start = q + 1;
  }
}

int version_stamp(const std::vector<std::string>& parts) {
  if (parts.size() < 2) return 0;
  const std::string& text = parts[1];
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars takes a minus sign but no plus, so a plus is stepped over here. Text such as "12ab"
  // or a number too large for int ends as 0.
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && begin != end ? value : 0;
}

CacheName cache_name(std::string_view key, int stamp) {
  std::string_view last = key.substr(key.find_last_of('/') == std::string_view::npos ? 0 : key.find_last_of('/') + 1);
  auto dot = last.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? last : last.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : last.substr(dot);

  CacheName n;
  if (plain_name(stem) && (ext.empty() || plain_extension(ext))) {
    n.filename = std::string(stem);
    n.filetype = std::string(ext);
    n.full = n.filename + "_" + std::to_string(stamp) + n.filetype;
    // DataFiles has the last word: a plain name it refuses falls through to the hashed form.
    if (DataFiles::name_allowed(n.full)) return n;
  }
  // Only letters, digits, '_' and '-' from here on, and a hash that tells names apart.
  std::string safe;
  for (unsigned char c : stem.substr(0, 40)) safe += std::isalnum(c) || c == '-' ? static_cast<char>(c) : '_';
  if (!safe.empty() && safe.front() == '-') safe.front() = '_';
  // The hash covers the whole last component, taken before the cut to 40 characters, so long names
  // with the same beginning can still be told apart.
  n.filename = (safe.empty() ? std::string("banner") : safe) + "_" + hash_hex(last);
  n.filetype = plain_extension(ext) ? std::string(ext) : std::string();
  n.full = n.filename + "_" + std::to_string(stamp) + n.filetype;
  return n;
}

}  // namespace bl::crosspromo
