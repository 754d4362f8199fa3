/*
 * Settles the preset to draw with: an explicit low or high wins, otherwise the driver's renderer
 * string is searched for the names of software rasterizers, which get low, while other drivers get
 * high.
 */
#include "render/render_quality.h"

namespace bl {

RenderQuality choose_quality(std::string_view option, std::string_view gl_renderer, std::string* error) {
  if (option == "low") return RenderQuality::Low;
  if (option == "high") return RenderQuality::High;
  if (!option.empty() && option != "auto" && error) *error = "--quality " + std::string(option);
  for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl_renderer.find(software) != std::string_view::npos) return RenderQuality::Low;
  return RenderQuality::High;
}

const char* quality_name(RenderQuality q) { return q == RenderQuality::High ? "high" : "low"; }

}  // namespace bl
