// JPEG decoding over libjpeg-turbo's tj* API: the header is read first and its size checked; a
// large image is scaled down while decoding (by 1/2 to 1/8) to fit the size asked for.
#include <turbojpeg.h>

#include <memory>

#include "engine/image/decoders.h"

namespace bl {

TexturePtr decode_jpeg(std::span<const std::uint8_t> bytes, int max_side) {
  if (bytes.size() < 3 || bytes[0] != 0xff || bytes[1] != 0xd8) return nullptr;
  // A scan bomb (one scan repeated thousands of times) would take seconds to decode.
  const int scans = count_jpeg_scans(bytes);
  if (scans < 1 || scans > kMaxJpegScans) return nullptr;
  std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
  if (!tj) return nullptr;
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  auto* data = bytes.data();
  auto size = static_cast<unsigned long>(bytes.size());
  if (tjDecompressHeader3(tj.get(), data, size, &w, &h, &subsamp, &colorspace) != 0) return nullptr;
  if (!image_size_ok(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) return nullptr;
  // The largest scale (1/1 first) at which both sides fit; none fits: refused.
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  int best_w = 0, best_h = 0;
  for (int i = 0; i < count; ++i) {
    if (factors[i].num > factors[i].denom) continue;
    const int sw = TJSCALED(w, factors[i]), sh = TJSCALED(h, factors[i]);
    if (sw <= max_side && sh <= max_side && sw > best_w) best_w = sw, best_h = sh;
  }
  if (best_w == 0) return nullptr;
  w = best_w;
  h = best_h;
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->rgba.resize(static_cast<std::size_t>(w) * h * 4);
  // A truncated or damaged file is a warning to libjpeg (it fills the rest grey); we refuse it.
  if (tjDecompress2(tj.get(), data, size, tex->rgba.data(), w, w * 4, h, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0)
    return nullptr;
  return tex;
}

}  // namespace bl
