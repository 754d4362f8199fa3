#pragma once
// The image decoders behind decode_image, one per format.
#include <cstdint>
#include <span>

#include "platform/images.h"

namespace bl {

inline bool image_size_ok(std::uint64_t w, std::uint64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide;
}

TexturePtr decode_png(std::span<const std::uint8_t> bytes);
TexturePtr decode_jpeg(std::span<const std::uint8_t> bytes);

}  // namespace bl
