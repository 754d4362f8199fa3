/*
 * Moves pictures between the framebuffer, memory and PNG files. In memory a Picture is tightly
 * packed RGBA with the top row first, so reading the framebuffer flips the rows, writing drops the
 * alpha, and reading a file converts it to RGBA.
 */
#include "render/screenshot.h"

#include <png.h>

#include <algorithm>

#include "render/gl.h"

namespace bl {

// A pixel of 255, 128, 0 gives 0xFF8000. Points outside the picture give 0, which cannot be told
// from black.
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
  // Takes the lower left corner of whichever framebuffer is bound for reading.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  pic.rgba.resize(bottom_up.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // OpenGL returns the bottom row first: with a height of 3, row 0 is copied from row 2.
  for (int y = 0; y < height; ++y)
    std::copy_n(&bottom_up[(height - 1 - y) * row], row, &pic.rgba[y * row]);
  return pic;
}

// libpng's simplified API: no setjmp, so nothing here can be skipped by a longjmp.
bool write_png(const std::filesystem::path& path, const Picture& picture, std::string& error) {
  // The size must match exactly, as the copy below indexes `rgba` by width and height alone.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
    error = "empty picture";
    return false;
  }
  // A folder that cannot be made is not reported here; the write then fails and gives the error.
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = picture.rgba[i * 4 + k];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows are packed without gaps.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    error = "cannot write " + path.string() + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// Decodes into a local picture and moves it out at the end, so `picture` is untouched on failure.
bool read_png(const std::filesystem::path& path, Picture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "not a readable PNG: " + path.string() + ": " + image.message;
    return false;
  }
  // The header alone gives the size, so this runs before any pixel memory is taken and caps it at
  // 1 GiB.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    error = "PNG too large or empty: " + path.string();
    return false;
  }
  // Must be set before PNG_IMAGE_SIZE, which counts bytes from the format.
  image.format = PNG_FORMAT_RGBA;
  Picture pic;
  pic.width = static_cast<int>(image.width);
  pic.height = static_cast<int>(image.height);
  pic.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) {
    error = "cannot read " + path.string() + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  picture = std::move(pic);
  return true;
}

}  // namespace bl
