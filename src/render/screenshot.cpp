#include "render/screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "render/gl.h"

namespace bl {

std::uint32_t Picture::rgb_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

Picture read_framebuffer(int width, int height) {
  Picture pic;
  if (width <= 0 || height <= 0) return pic;
  pic.width = width;
  pic.height = height;
  std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  pic.rgba.resize(bottom_up.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(&bottom_up[(height - 1 - y) * row], row, &pic.rgba[y * row]);
  return pic;
}

bool write_png(const std::filesystem::path& path, const Picture& picture, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
    error = "empty picture";
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    error = "cannot open " + path.string() + " for writing";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path.string();
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* src = &picture.rgba[static_cast<std::size_t>(y) * picture.width * 4];
    for (int x = 0; x < picture.width; ++x)
      for (int k = 0; k < 3; ++k) rgb[x * 3 + k] = src[x * 4 + k];
    png_write_row(png, rgb.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool read_png(const std::filesystem::path& path, Picture& picture, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot open " + path.string();
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  Picture pic;
  std::vector<std::uint8_t> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not a readable PNG: " + path.string();
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const png_byte type = png_get_color_type(png, info);
  const int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGBA ? 4 : 0;
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!channels || png_get_bit_depth(png, info) != 8 || w == 0 || h == 0 || w > 16384 || h > 16384) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not an 8-bit RGB(A) PNG: " + path.string();
    return false;
  }
  pic.width = static_cast<int>(w);
  pic.height = static_cast<int>(h);
  pic.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  row.resize(static_cast<std::size_t>(w) * channels);
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < w; ++x) {
      std::uint8_t* dst = &pic.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int k = 0; k < 3; ++k) dst[k] = row[x * channels + k];
      dst[3] = channels == 4 ? row[x * 4 + 3] : 255;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  picture = std::move(pic);
  return true;
}

}  // namespace bl
