#pragma once
// The sun's shadow map: a depth picture of the opaque meshes seen from the sun, over a square of
// ground around where the camera looks. The main pass compares against it with filtered
// (bilinear, four-tap) lookups, so shadow edges are soft rather than stair-stepped.
#include "platform/math.h"
#include "render/gl_program.h"

namespace bl {

class Log;
struct CameraView;

class ShadowPass {
 public:
  ShadowPass() = default;
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;
  ~ShadowPass();

  // Makes the depth picture of `size` x `size` texels; false (logged) when the driver cannot.
  bool build(Log& log, int size);
  // Binds the depth picture and its program for drawing casters with the sun at `to_sun`; the
  // caller draws the opaque batches, then calls end().
  void begin(const CameraView& view, Vec3 to_sun);
  void end();
  unsigned program() const { return program_.id(); }
  unsigned depth_texture() const { return depth_; }
  // World to the depth picture's clip space, for the main pass's lookups.
  const Mat4& light_view_proj() const { return light_view_proj_; }

 private:
  GlProgram program_;
  unsigned framebuffer_ = 0, depth_ = 0;
  int size_ = 0;
  int u_light_view_proj_ = -1;
  Mat4 light_view_proj_{1.0f};
  int saved_viewport_[4] = {0, 0, 0, 0};
  int saved_framebuffer_ = 0;
};

}  // namespace bl
