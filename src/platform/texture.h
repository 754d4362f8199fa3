#pragma once
// A decoded image in memory (RGBA, 8 bits a channel). The desktop renderer uploads it once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace bl {

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  std::uint64_t id = next_id();

  // Images are decoded on worker threads as well as the main one: ids stay unique.
  static std::uint64_t next_id() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
  }
};
using TexturePtr = std::shared_ptr<const Texture>;

// A blank (white, transparent) texture of the given size.
TexturePtr make_blank_texture(int width, int height);

// One of the game's own HUD images ("arrow", "star", "lock", ...: assets/ui/NAME.png), decoded
// once and shared; null for a name that is not one (only lower-case letters, digits and '_').
// Safe on any thread.
TexturePtr ui_image(std::string_view name);

// The same for a picture a background load reads ahead: until the load is let in it holds only
// its size (and its compressed file), and its pixels are decoded before the scene is let in or,
// for a scene built at once, before its first frame. A picture already decoded comes as it is.
TexturePtr ui_image_ahead(std::string_view name);

// Whether ui_image decodes the pictures' pixels (the default) or reads only their size, for a
// run that draws nothing (headless): its HUD then holds no pixels it would never show.
void set_ui_image_pixels(bool decode);

}  // namespace bl
