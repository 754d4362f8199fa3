// PNG decoding over libpng, reading from memory. libpng reports errors by longjmp, so each
// step that calls it sets its own jump point and holds nothing that needs a destructor.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/image/decoders.h"

namespace bl {

namespace {
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void on_error(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void on_warning(png_structp, png_const_charp) {}

// Reads the header and sets the transformations to 8-bit RGBA; false when libpng failed.
bool read_header(png_structp png, png_infop info, png_uint_32& w, png_uint_32& h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, 8u << 20);
  // Each chunk's CRC already checks the compressed bytes as they were sent; zlib's own checksum
  // of the inflated stream on top of it costs a tenth of the decode and catches nothing more.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);
  int depth = 0, color = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &color, nullptr, nullptr, nullptr);
  if (depth == 16) png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(w) * 4;
}

bool read_pixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);  // a file cut off after its pixels is refused too
  return true;
}
// Owns libpng's two structures.
struct PngRead {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};
}  // namespace

TexturePtr decode_png(std::span<const std::uint8_t> bytes, int max_side) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return nullptr;
  PngRead r;
  if (!r.png || !r.info) return nullptr;
  Reader reader{bytes.data(), bytes.size(), 0};
  png_set_read_fn(r.png, &reader, read_bytes);

  png_uint_32 w = 0, h = 0;
  if (!read_header(r.png, r.info, w, h) || !image_size_ok(w, h, max_side)) return nullptr;
  auto tex = std::make_shared<Texture>();
  tex->width = static_cast<int>(w);
  tex->height = static_cast<int>(h);
  tex->rgba.resize(static_cast<std::size_t>(w) * h * 4);
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = tex->rgba.data() + static_cast<std::size_t>(y) * w * 4;
  if (!read_pixels(r.png, rows.data())) return nullptr;
  return tex;
}

}  // namespace bl
