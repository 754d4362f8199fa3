#pragma once
// Real image files made in tests: PNG through libpng, JPEG through libjpeg-turbo.
#include <cstdint>
#include <vector>

namespace bl::test {

// A width x height PNG whose pixels are (x, y, seed, 255).
std::vector<std::uint8_t> make_png(int width, int height, std::uint8_t seed = 0);
std::vector<std::uint8_t> make_jpeg(int width, int height);
// A valid PNG signature and header chunk declaring these dimensions, with no image data.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height);

}  // namespace bl::test
