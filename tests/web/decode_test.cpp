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
