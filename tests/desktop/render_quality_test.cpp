/*
 * Checks choose_quality case by case: an explicit low or high beats the renderer, while an empty
 * or auto option gives Low for llvmpipe and softpipe and High for the hardware names here. An
 * unknown option such as ultra reports an error and still falls back to the renderer's choice.
 */
#include <gtest/gtest.h>

#include "render/render_quality.h"

namespace bl {
namespace {

TEST(RenderQuality, TheOptionDecidesElseSoftwareRenderersStartOnLow) {
  struct Case {
    const char* option;
    const char* renderer;
    RenderQuality expected;
    bool error;
  };
  const Case cases[] = {
      {"low", "AMD Radeon RX 6600", RenderQuality::Low, false},
      {"high", "llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::High, false},
      {"", "llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Low, false},
      {"auto", "softpipe", RenderQuality::Low, false},
      {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderQuality::High, false},
      {"ultra", "NVIDIA GeForce GTX 1060/PCIe/SSE2", RenderQuality::High, true},
      {"ultra", "llvmpipe", RenderQuality::Low, true},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(choose_quality(c.option, c.renderer, &error), c.expected) << c.option << " / " << c.renderer;
    EXPECT_EQ(!error.empty(), c.error) << c.option;
  }
}

}  // namespace
}  // namespace bl
