// libFuzzer target: banner image bytes from the network through the PNG and JPEG decoders, at
// the full size and at smaller sizes asked for (a banner's 1024, tiny ones), so the scaled JPEG
// decode and the refusal of a PNG over the size are reached too. The size asked for comes from
// the input's length, leaving the bytes (and the seed corpus) as they are.
#include <cstddef>
#include <cstdint>

#include "platform/images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int sides[] = {bl::kMaxImageSide, 1024, 64, 7};
  const int max_side = sides[size % 4];
  auto tex = bl::decode_image({data, size}, max_side);
  if (!tex) return 0;
  if (tex->width < 1 || tex->height < 1 || tex->width > max_side || tex->height > max_side) __builtin_trap();
  if (tex->rgba.size() != static_cast<std::size_t>(tex->width) * tex->height * 4) __builtin_trap();
  return 0;
}
