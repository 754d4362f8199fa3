/*
 * Makes a picture that is white but fully transparent, four bytes a pixel; a negative side counts
 * as zero and leaves no pixels.
 */
#include "platform/texture.h"

#include <algorithm>

namespace bl {

TexturePtr make_blank_texture(int width, int height) {
  auto t = std::make_shared<Texture>();
  t->width = std::max(0, width);
  t->height = std::max(0, height);
  t->rgba.assign(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4, 0);
  for (std::size_t i = 0; i < t->rgba.size(); i += 4) t->rgba[i] = t->rgba[i + 1] = t->rgba[i + 2] = 255;
  return t;
}

}  // namespace bl
