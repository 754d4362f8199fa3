#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/assets.h"
#include "platform/images.h"
#include "platform/texture.h"

namespace bl {

TexturePtr ui_image(std::string_view name) {
  static std::map<std::string, TexturePtr, std::less<>> loaded;
  if (auto it = loaded.find(name); it != loaded.end()) return it->second;
  if (name.empty() || name.size() > 40 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
    return nullptr;
  const std::filesystem::path path = asset_dir() / "ui" / (std::string(name) + ".png");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TexturePtr texture = bytes.empty() ? nullptr : decode_image(bytes);
  loaded.emplace(std::string(name), texture);
  return texture;
}

}  // namespace bl
