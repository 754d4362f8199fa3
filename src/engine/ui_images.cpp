#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "engine/image/decoders.h"
#include "platform/assets.h"
#include "platform/images.h"
#include "platform/texture.h"

namespace bl {
namespace {

std::atomic<bool> decode_pixels{true};

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A picture of the PNG's size without its pixels (from the header), or null for a file that
// does not start as a PNG of an allowed size.
TexturePtr size_only(const std::vector<std::uint8_t>& bytes) {
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr std::uint8_t ihdr[4] = {'I', 'H', 'D', 'R'};
  if (bytes.size() < 24 || !std::equal(signature, signature + 8, bytes.begin()) ||
      !std::equal(ihdr, ihdr + 4, bytes.begin() + 12))
    return nullptr;
  const std::uint32_t width = big_endian(&bytes[16]), height = big_endian(&bytes[20]);
  if (!image_size_ok(width, height)) return nullptr;
  auto t = std::make_shared<Texture>();
  t->width = static_cast<int>(width);
  t->height = static_cast<int>(height);
  return t;
}

}  // namespace

void set_ui_image_pixels(bool decode) { decode_pixels = decode; }

// A background load decodes the drive's pictures on its worker while the menu uses the same
// cache on the frame thread: the cache is locked, the decoding is not.
TexturePtr ui_image(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, TexturePtr, std::less<>> loaded;
  {
    std::lock_guard lock(mutex);
    // A picture read for its size only is decoded once pixels are wanted after all.
    if (auto it = loaded.find(name); it != loaded.end() && (!it->second || !decode_pixels || !it->second->rgba.empty()))
      return it->second;
  }
  if (name.empty() || name.size() > 40 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
    return nullptr;
  const std::filesystem::path path = asset_dir() / "ui" / (std::string(name) + ".png");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TexturePtr texture = bytes.empty() ? nullptr : decode_pixels ? decode_image(bytes) : size_only(bytes);
  std::lock_guard lock(mutex);
  return loaded.insert_or_assign(std::string(name), texture).first->second;
}

}  // namespace bl
