#pragma once
// Naming the banner cache: the cache key and version stamp of an image address, and the file
// name it is kept under in the persistent data directory. Whatever the address holds, the
// name stays a plain file name directly inside that directory.
#include <string>
#include <string_view>
#include <vector>

namespace bl::crosspromo {

// The address split at every "?"; part 0 is the cache key.
std::vector<std::string> split_url_parts(std::string_view url);
// The version stamp: part 1 as a decimal integer (0 when absent or not an integer).
int version_stamp(const std::vector<std::string>& parts);

struct CacheName {
  std::string filename;   // the last path component of the key, without its extension
  std::string filetype;   // its extension with the dot, or empty
  std::string full;       // filename + "_" + stamp + filetype
};
// Names from the key as they are when they are plain (b1 + .png -> b1_1700.png). Anything else
// (characters outside A-Z a-z 0-9 . _ -, a leading dot or dash, more than 64 characters, an
// odd extension) is replaced by '_', cut short and followed by a hash of the original name, so
// different names stay apart.
CacheName cache_name(std::string_view key, int stamp);

}  // namespace bl::crosspromo
