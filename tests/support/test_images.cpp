/*
 * Builds image files in memory and returns them as byte vectors. Complete pictures go through the
 * libraries' encoders, while the unusual files are put together by hand: one by editing an
 * encoder's output at its markers, the other byte by byte. A failed encode throws
 * std::runtime_error.
 */
#include "support/test_images.h"

#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace bl::test {

namespace {
// PNG stores its integers with the high byte first: 13 is appended as 0, 0, 0, 13.
void append_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
}  // namespace

std::vector<std::uint8_t> make_png(int width, int height, std::uint8_t seed) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, where it becomes an exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write failed");
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The cast wraps at 256, so column 256 has the same red value as column 0.
      row[x * 4 + 0] = static_cast<std::uint8_t>(x);
      row[x * 4 + 1] = static_cast<std::uint8_t>(y);
      row[x * 4 + 2] = seed;
      row[x * 4 + 3] = 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<std::uint8_t> make_jpeg(int width, int height, bool progressive) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 128);
  std::uint32_t noise = 12345;
  if (progressive)
    for (auto& b : rgb) b = static_cast<std::uint8_t>((noise = noise * 1103515245u + 12345u) >> 24);
  tjhandle tj = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &buf, &size, TJSAMP_444, 90,
                  progressive ? TJFLAG_PROGRESSIVE : 0) != 0)
    throw std::runtime_error("jpeg write failed");
  // The buffer was allocated by the library, so its bytes are copied out before tjFree releases
  // it.
  std::vector<std::uint8_t> out(buf, buf + size);
  tjFree(buf);
  tjDestroy(tj);
  return out;
}

std::vector<std::uint8_t> jpeg_scan_bomb(int width, int height, int repeats) {
  // A flat grey progressive image: every AC scan is a few bytes of end-of-band runs, yet each
  // costs a pass over every block to decode.
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 128);
  tjhandle tj = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj, grey.data(), width, 0, height, TJPF_GRAY, &buf, &size, TJSAMP_GRAY, 90, TJFLAG_PROGRESSIVE) != 0)
    throw std::runtime_error("jpeg write failed");
  std::vector<std::uint8_t> jpeg(buf, buf + size);
  tjFree(buf);
  tjDestroy(tj);
  // The last scan (a refinement to full precision) runs from the last SOS marker to EOI. Its
  // copies become first scans at full precision (Ah = Al = 0): legal after it, so the decoder
  // warns of nothing, and their runs decode the same.
  std::size_t last_sos = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda) last_sos = i;
  // The final two bytes are the EOI marker, left out here and below so that the copies can go in
  // before a single new one.
  std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<std::ptrdiff_t>(last_sos), jpeg.end() - 2);
  const std::size_t components = scan[4];
  // The scan holds the marker (2 bytes), a length (2), the component count, two bytes per
  // component, then the spectral start, spectral end and Ah/Al. With one component that last byte
  // is at 5 + 2 + 2 = 9.
  scan[5 + 2 * components + 2] = 0x00;
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.end() - 2);
  for (int i = 0; i < repeats; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.push_back(0xff);
  out.push_back(0xd9);
  return out;
}

std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> chunk{'I', 'H', 'D', 'R'};
  append_be32(chunk, width);
  append_be32(chunk, height);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) chunk.push_back(b);
  // The length counts the data alone: 4 + 4 + 5 = 13 bytes, without the type. The CRC below covers
  // the type too, 17 bytes, which is why chunk begins with it.
  append_be32(out, 13);
  out.insert(out.end(), chunk.begin(), chunk.end());
  append_be32(out, static_cast<std::uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
  return out;
}

}  // namespace bl::test
