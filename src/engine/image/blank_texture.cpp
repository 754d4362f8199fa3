#include "platform/texture.h"

namespace bl {

TexturePtr make_blank_texture(int width, int height) {
  auto t = std::make_shared<Texture>();
  t->width = width;
  t->height = height;
  // White and fully transparent: RGB 255, alpha 0.
  t->rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
  for (std::size_t i = 3; i < t->rgba.size(); i += 4) t->rgba[i] = 0;
  return t;
}

}  // namespace bl
