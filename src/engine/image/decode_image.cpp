#include "engine/image/decoders.h"

namespace bl {

TexturePtr decode_image(std::span<const std::uint8_t> bytes) {
  if (auto t = decode_png(bytes)) return t;
  return decode_jpeg(bytes);
}

}  // namespace bl
