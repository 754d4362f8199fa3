#pragma once
// Decoding PNG and JPEG images (banners from the network) into textures. The dimensions are
// read and checked before any pixel is decoded, so a hostile header cannot make us allocate
// gigabytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/texture.h"

namespace bl {

constexpr int kMaxImageSide = 4096;

// The decoded image (RGBA), or null when the bytes are not a PNG or JPEG image we accept:
// truncated, corrupt, 0 pixels wide or high, wider or higher than kMaxImageSide, or a
// progressive JPEG of more than 100 scans. A JPEG larger than `max_side` is scaled down while
// decoding to fit it; a PNG larger than that is refused.
TexturePtr decode_image(std::span<const std::uint8_t> bytes, int max_side = kMaxImageSide);

}  // namespace bl
