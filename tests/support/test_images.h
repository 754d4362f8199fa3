#pragma once
// Real image files made in tests: PNG through libpng, JPEG through libjpeg-turbo.
#include <cstdint>
#include <vector>

namespace bl::test {

// A width x height PNG whose pixels are (x, y, seed, 255).
std::vector<std::uint8_t> make_png(int width, int height, std::uint8_t seed = 0);
// A grey JPEG; progressive ones hold noise, so that every scan carries data.
std::vector<std::uint8_t> make_jpeg(int width, int height, bool progressive = false);
// A progressive JPEG whose last scan is repeated `repeats` more times (a legal file that
// takes a scan per repeat to decode).
std::vector<std::uint8_t> jpeg_scan_bomb(int width, int height, int repeats);
// A valid PNG signature and header chunk declaring these dimensions, with no image data.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height);

}  // namespace bl::test
