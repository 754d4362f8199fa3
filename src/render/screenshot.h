#pragma once
// Window pictures: the pixels of the bound framebuffer, and PNG files of them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bl {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom
  // The pixel at (x, y) from the top left, as 0xRRGGBB; 0 outside the picture.
  std::uint32_t rgb_at(int x, int y) const;
};

// Reads the framebuffer that is being drawn (before it is shown).
Picture read_framebuffer(int width, int height);

// Reads an 8-bit RGB or RGBA PNG (what write_png writes); false with `error` set otherwise.
bool read_png(const std::filesystem::path& path, Picture& picture, std::string& error);

// Writes `picture` as an 8-bit RGB PNG, creating the folder; false with `error` set on failure.
bool write_png(const std::filesystem::path& path, const Picture& picture, std::string& error);

}  // namespace bl
