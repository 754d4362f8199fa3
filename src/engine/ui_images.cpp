#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "engine/image/decoders.h"
#include "engine/ui_images.h"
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
std::shared_ptr<Texture> size_only(const std::vector<std::uint8_t>& bytes) {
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

// A picture in the cache: decoded, read for its size only, or read ahead (`held`) with its
// pixels to come.
struct Entry {
  std::shared_ptr<Texture> texture;
  bool pixels = false;
  bool held = false;
};

using Textures = std::vector<std::shared_ptr<Texture>>;

std::mutex mutex;
std::map<std::string, Entry, std::less<>> loaded;
// The pictures read ahead, with their files' bytes, until they are decoded.
std::vector<std::pair<std::shared_ptr<Texture>, std::vector<std::uint8_t>>> waiting;
std::future<Textures> decoding;  // the frame thread's

bool valid_name(std::string_view name) {
  return !name.empty() && name.size() <= 40 &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::vector<std::uint8_t> read_picture(std::string_view name) {
  std::ifstream in(asset_dir() / "ui" / (std::string(name) + ".png"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A cached picture serves as it is when it has its pixels or none are wanted; a picture read
// for its size only, or held for later, is decoded anew for a caller that wants pixels now.
bool usable(const Entry& e) { return !e.texture || e.pixels || !decode_pixels; }

TexturePtr remember(std::string_view name, Entry entry) {
  std::lock_guard lock(mutex);
  return loaded.insert_or_assign(std::string(name), std::move(entry)).first->second.texture;
}

}  // namespace

void set_ui_image_pixels(bool decode) { decode_pixels = decode; }

// A background load reads the drive's pictures on its worker while the menu uses the same
// cache on the frame thread: the cache is locked, the reading and decoding are not.
TexturePtr ui_image(std::string_view name) {
  {
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(name); it != loaded.end() && usable(it->second)) return it->second.texture;
  }
  if (!valid_name(name)) return nullptr;
  std::vector<std::uint8_t> bytes = read_picture(name);
  if (bytes.empty()) return remember(name, {});
  if (!decode_pixels) return remember(name, {size_only(bytes), false, false});
  TexturePtr decoded = decode_image(bytes);
  return remember(name, {std::const_pointer_cast<Texture>(decoded), decoded != nullptr, false});
}

TexturePtr ui_image_ahead(std::string_view name) {
  {
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(name); it != loaded.end() && (usable(it->second) || it->second.held))
      return it->second.texture;
  }
  if (!decode_pixels || !valid_name(name)) return ui_image(name);
  std::vector<std::uint8_t> bytes = read_picture(name);
  std::shared_ptr<Texture> texture = size_only(bytes);
  if (!texture) return ui_image(name);  // not a PNG of an allowed size: it fails as ever
  std::lock_guard lock(mutex);
  waiting.emplace_back(texture, std::move(bytes));
  return loaded.insert_or_assign(std::string(name), Entry{texture, false, true}).first->second.texture;
}

bool held_ui_images_ready() {
  if (decoding.valid()) {
    if (decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    const Textures done = decoding.get();
    std::lock_guard lock(mutex);
    for (auto& [name, e] : loaded)
      if (e.held && std::find(done.begin(), done.end(), e.texture) != done.end()) e = {e.texture, true, false};
    // Pictures held while that batch decoded are decoded next: ready means none is left.
  }
  decltype(waiting) work;
  {
    std::lock_guard lock(mutex);
    work.swap(waiting);
  }
  if (work.empty()) return true;
  // The held textures are drawn by no frame until the scene that holds them is let in, which
  // waits for this worker: it fills their pixels in place.
  decoding = std::async(std::launch::async, [work = std::move(work)] {
    Textures done;
    for (const auto& [texture, bytes] : work) {
      TexturePtr decoded = decode_image(bytes);
      if (decoded && decoded->width == texture->width && decoded->height == texture->height)
        texture->rgba = decoded->rgba;
      done.push_back(texture);
    }
    return done;
  });
  return false;
}

void decode_held_ui_images() {
  while (!held_ui_images_ready()) decoding.wait();
}

}  // namespace bl
