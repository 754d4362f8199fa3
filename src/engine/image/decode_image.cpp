/*
 * Asks the PNG decoder first and hands whatever it refuses to the JPEG decoder.
 */
#include <algorithm>

#include "engine/image/decoders.h"

namespace bl {

TexturePtr decode_image(std::span<const std::uint8_t> bytes, int max_side) {
  max_side = std::min(max_side, kMaxImageSide);
  if (auto t = decode_png(bytes, max_side)) return t;
  return decode_jpeg(bytes, max_side);
}

}  // namespace bl
