#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/assets.h"
#include "platform/images.h"
#include "platform/texture.h"

namespace bl {

// A background load decodes the drive's pictures on its worker while the menu uses the same
// cache on the frame thread: the cache is locked, the decoding is not.
TexturePtr ui_image(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, TexturePtr, std::less<>> loaded;
  {
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
  }
  if (name.empty() || name.size() > 40 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
    return nullptr;
  const std::filesystem::path path = asset_dir() / "ui" / (std::string(name) + ".png");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TexturePtr texture = bytes.empty() ? nullptr : decode_image(bytes);
  std::lock_guard lock(mutex);
  return loaded.emplace(std::string(name), texture).first->second;
}

}  // namespace bl
