// Image decoding: real PNG and JPEG files, and hostile ones.
#include <gtest/gtest.h>

#include "platform/images.h"
#include "support/test_images.h"

namespace bl {
namespace {

TEST(DecodeImage, DecodesPngAndJpegToRgba) {
  auto png = decode_image(test::make_png(5, 3, 77));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 5);
  EXPECT_EQ(png->height, 3);
  ASSERT_EQ(png->rgba.size(), 5u * 3 * 4);
  // Pixel (4, 2) is (x, y, seed, 255).
  const std::uint8_t* px = &png->rgba[(2 * 5 + 4) * 4];
  EXPECT_EQ(px[0], 4);
  EXPECT_EQ(px[1], 2);
  EXPECT_EQ(px[2], 77);
  EXPECT_EQ(px[3], 255);

  auto jpg = decode_image(test::make_jpeg(16, 9));
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->width, 16);
  EXPECT_EQ(jpg->height, 9);
  EXPECT_EQ(jpg->rgba[3], 255);
}

TEST(DecodeImage, EveryPrefixOfAValidFileIsRefused) {
  for (const auto& file : {test::make_png(6, 6), test::make_jpeg(8, 8)}) {
    ASSERT_TRUE(decode_image(file));
    for (std::size_t n = 0; n < file.size(); ++n)
      EXPECT_FALSE(decode_image(std::span(file.data(), n))) << "prefix of " << n << " bytes";
  }
}

TEST(DecodeImage, DimensionsAreCheckedBeforeDecoding) {
  struct Case {
    std::uint32_t w, h;
  } cases[] = {{0, 0}, {0, 10}, {65535, 65535}, {4097, 1}, {1, 4097}, {0x7fffffff, 0x7fffffff}};
  for (auto c : cases) EXPECT_FALSE(decode_image(test::png_header_only(c.w, c.h))) << c.w << "x" << c.h;
  // The largest allowed size decodes.
  EXPECT_TRUE(decode_image(test::make_png(kMaxImageSide, 1)));
}

// A legal progressive JPEG decodes; one with a scan repeated past the limit (130 KB that take
// seconds to decode, a pass over every block per scan) is refused before decoding.
TEST(DecodeImage, ProgressiveScanBombsAreRefused) {
  const auto plain = test::make_jpeg(256, 256, true);
  ASSERT_TRUE(decode_image(plain));
  EXPECT_FALSE(decode_image(test::jpeg_scan_bomb(4096, 4096, 2000)));
  EXPECT_TRUE(decode_image(test::jpeg_scan_bomb(64, 64, 80))) << "below the limit, repeated scans are legal";
}

// Decoding to a size: a JPEG is scaled down while decoding, a PNG over it refused.
TEST(DecodeImage, LargeImagesDecodeToTheSizeAskedFor) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int max_side, width, height;  // 0 x 0: refused
  };
  const Case cases[] = {
      {"JPEG at its size", test::make_jpeg(1024, 512), 1024, 1024, 512},
      {"JPEG halved", test::make_jpeg(2048, 1000), 1024, 1024, 500},
      {"JPEG to an eighth", test::make_jpeg(4096, 4096), 512, 512, 512},
      {"JPEG too large even at an eighth", test::make_jpeg(4096, 64), 256, 0, 0},
      {"PNG at the limit", test::make_png(1024, 8), 1024, 1024, 8},
      {"PNG over it", test::make_png(1025, 8), 1024, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = decode_image(c.bytes, c.max_side);
    EXPECT_EQ(t ? t->width : 0, c.width);
    EXPECT_EQ(t ? t->height : 0, c.height);
    if (t) {
      EXPECT_EQ(t->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    }
  }
}

TEST(DecodeImage, TextAndGarbageAreRefused) {
  std::string html = "<html>404</html>";
  std::vector<std::uint8_t> bytes(html.begin(), html.end());
  EXPECT_FALSE(decode_image(bytes));
  EXPECT_FALSE(decode_image({}));
  auto png = test::make_png(4, 4);
  png[png.size() / 2] ^= 0xff;  // damaged data
  EXPECT_FALSE(decode_image(png));
}

TEST(BlankTexture, IsWhiteAndTransparent) {
  auto t = make_blank_texture(100, 100);
  EXPECT_EQ(t->width, 100);
  ASSERT_EQ(t->rgba.size(), 100u * 100 * 4);
  EXPECT_EQ(t->rgba[0], 255);
  EXPECT_EQ(t->rgba[3], 0);
}

}  // namespace
}  // namespace bl
