// libFuzzer target: banner image bytes from the network through the PNG and JPEG decoders.
#include <cstddef>
#include <cstdint>

#include "platform/images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto tex = bl::decode_image({data, size});
  if (tex && tex->rgba.size() != static_cast<std::size_t>(tex->width) * tex->height * 4) __builtin_trap();
  return 0;
}
