#include "engine/image/decoders.h"

namespace bl {

// Walks the JPEG's segments: each marker segment has a length; a scan's entropy-coded data runs
// until the next marker (a 0xFF not followed by 0x00, a restart marker or fill).
int count_jpeg_scans(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::size_t at = 2;  // after SOI
  int scans = 0;
  while (at + 1 < n) {
    if (bytes[at] != 0xff) return -1;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0xd9) return scans;                                  // EOI
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
    if (at + 2 > n) return -1;
    const std::size_t length = std::size_t(bytes[at]) << 8 | bytes[at + 1];
    if (length < 2 || at + length > n) return -1;
    at += length;
    if (marker != 0xda) continue;
    ++scans;
    while (at + 1 < n && !(bytes[at] == 0xff && bytes[at + 1] != 0x00 && !(bytes[at + 1] >= 0xd0 && bytes[at + 1] <= 0xd7)))
      ++at;
  }
  return scans;
}

}  // namespace bl
