#include <gtest/gtest.h>

#include "platform/texture.h"

namespace bl::test {
namespace {

// A run that draws nothing gets each HUD picture's size without its pixels; wanting pixels
// later decodes the same picture in full. (Each test runs in its own process, so the shared
// cache starts empty.)
TEST(UiImages, ASizeOnlyRunKeepsNoPixelsAndPixelsWantedLaterAreDecoded) {
  set_ui_image_pixels(false);
  TexturePtr size_only = ui_image("star");
  ASSERT_TRUE(size_only);
  EXPECT_EQ(size_only->width, 256);
  EXPECT_EQ(size_only->height, 256);
  EXPECT_TRUE(size_only->rgba.empty());
  EXPECT_EQ(ui_image("star"), size_only) << "shared, like a decoded one";
  EXPECT_FALSE(ui_image("no_such_picture"));

  set_ui_image_pixels(true);
  TexturePtr full = ui_image("star");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, 256);
  EXPECT_EQ(full->rgba.size(), 256u * 256u * 4u);
  EXPECT_EQ(ui_image("star"), full);
}

}  // namespace
}  // namespace bl::test
