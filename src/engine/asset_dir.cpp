#include "platform/assets.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

// The data folder relative to the binary folder in an installed game, given by the build.
#ifndef BUSLINE_DATA_FROM_BIN
#define BUSLINE_DATA_FROM_BIN "../share/busline"
#endif

namespace bl {
namespace fs = std::filesystem;

namespace {

// The folder of the running binary (the link /proc/self/exe resolves symbolic links to it).
fs::path binary_dir() {
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return fs::current_path();
  return fs::path(std::string(buf.data(), static_cast<std::size_t>(n))).parent_path();
}

}  // namespace

fs::path find_asset_dir(const fs::path& bin, const char* override_dir) {
  if (override_dir && *override_dir) return fs::absolute(override_dir).lexically_normal();
  std::error_code ec;
  const fs::path build_tree = bin / "assets";
  if (fs::is_directory(build_tree, ec)) return build_tree;
  return (bin / BUSLINE_DATA_FROM_BIN).lexically_normal();
}

const fs::path& asset_dir() {
  static const fs::path dir = find_asset_dir(binary_dir(), std::getenv("BUSLINE_DATA_DIR"));
  return dir;
}

}  // namespace bl
