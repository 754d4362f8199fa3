/*
 * Maps a texture's id to an OpenGL copy, made on the first get() and reused afterwards. Entries
 * hold the source weakly, so the cache does not keep pixels alive, and collect() frees the copies
 * whose source is gone.
 */
#include "render/texture_cache.h"

#include "render/gl.h"

namespace bl {

// The OpenGL context must still be current here.
TextureCache::~TextureCache() {
  for (auto& [id, e] : entries_) glDeleteTextures(1, &e.name);
}

unsigned TextureCache::get(const TexturePtr& texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return 0;
  auto it = entries_.find(texture->id);
  // A known id returns at once, so pixels changed later under the same id are not uploaded again.
  if (it != entries_.end()) return it->second.name;
  // Widening before multiplying keeps the byte count out of int arithmetic.
  std::size_t expected = static_cast<std::size_t>(texture->width) * texture->height * 4;
  if (texture->rgba.size() != expected) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Mipmapped, so images drawn smaller than their size (the HUD's icons) stay smooth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  entries_[texture->id] = Entry{name, texture};
  return name;
}

void TextureCache::collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // erase() returns the next entry, which keeps the iterator valid.
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace bl
