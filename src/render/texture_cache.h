#pragma once
// OpenGL copies of the game's textures, uploaded once per texture and dropped once the game
// lets go of the texture.
#include <cstdint>
#include <unordered_map>

#include "platform/texture.h"

namespace bl {

class TextureCache {
 public:
  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();
  // The GL texture name for `texture`, or 0 when it is empty or its pixels do not match its size.
  unsigned get(const TexturePtr& texture);
  // Deletes the copies of textures nobody holds any more (once a frame).
  void collect();

 private:
  struct Entry {
    unsigned name = 0;
    std::weak_ptr<const Texture> source;
  };
  std::unordered_map<std::uint64_t, Entry> entries_;
};

}  // namespace bl
