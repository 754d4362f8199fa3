#pragma once
// The image decoders behind decode_image, one per format.
#include <cstdint>
#include <span>

#include "platform/images.h"

namespace bl {

inline bool image_size_ok(std::uint64_t w, std::uint64_t h, int max_side = kMaxImageSide) {
  const auto side = static_cast<std::uint64_t>(max_side);
  return w > 0 && h > 0 && w <= side && h <= side;
}

// Decode time grows with the scans a progressive JPEG repeats: more than this is refused.
constexpr int kMaxJpegScans = 100;

TexturePtr decode_png(std::span<const std::uint8_t> bytes, int max_side);
TexturePtr decode_jpeg(std::span<const std::uint8_t> bytes, int max_side);
// The scans (SOS segments) of a JPEG file; -1 when its segments do not add up.
int count_jpeg_scans(std::span<const std::uint8_t> bytes);

}  // namespace bl
