/*
 * Renders the depth of the scene as the sun sees it into a texture that a later pass can compare
 * against. build() makes the shader program, the depth texture and a framebuffer without colour,
 * and must succeed before the first begin(). Each begin() fits a light camera to the current view,
 * saves the caller's framebuffer and viewport, and sets the state for casters. The caller then
 * draws, and end() puts the saved bindings back, so the two calls come in pairs.
 */
#include "render/shadow_pass.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/log.h"
#include "render/draw_list.h"
#include "render/gl.h"

namespace bl {
namespace {

// The casters: only their depth counts.
const char* depth_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in mat4 i_model;
uniform mat4 u_light_view_proj;
void main() { gl_Position = u_light_view_proj * (i_model * vec4(a_position, 1.0)); }
)";
const char* depth_fs = R"(#version 330 core
void main() {}
)";

// Half the side of the shadowed square, and how far ahead of the camera its middle sits.
constexpr float half_extent = 70.0f;
// In world units along the ground: with half_extent 70 the square reaches from 25 behind the
// camera to 115 ahead of it.
constexpr float ahead = 45.0f;
constexpr float sun_distance = 250.0f;

}  // namespace

ShadowPass::~ShadowPass() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) glDeleteTextures(1, &depth_);
}

bool ShadowPass::build(Log& log, int size) {
  if (!program_.build(depth_vs, depth_fs)) {
    log.line("Renderer: shadow shaders failed: " + program_.error());
    return false;
  }
  u_light_view_proj_ = program_.uniform("u_light_view_proj");
  size_ = size;
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float lit[4] = {1, 1, 1, 1};  // beyond the square: no shadow
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
  // Sampling returns the result of a comparison instead of the depth: 1 where the reference is at
  // or nearer than the stored depth, which means lit. The border depth of 1 is the farthest, so
  // lookups outside the square pass.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  // There is no colour attachment, so colour drawing and reading are turned off before
  // completeness is checked.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) log.line("Renderer: no shadow map on this driver; drawing without shadows");
  return complete;
}

void ShadowPass::begin(const CameraView& view, Vec3 to_sun) {
  // The camera looks along -z of its view matrix; the square lies ahead of it on the ground.
  Vec3 forward(-view.view[0][2], -view.view[1][2], -view.view[2][2]);
  forward.y = 0.0f;
  // Looking straight up or down leaves no ground direction, and normalizing a near-zero vector
  // would give unusable numbers.
  if (glm::length(forward) < 1e-3f) forward = Vec3(0, 0, 1);
  Vec3 centre = view.position + glm::normalize(forward) * ahead;
  centre.y = 0.0f;
  // lookAt needs an up vector that is not parallel to the view direction, so a sun almost overhead
  // switches to the z axis. to_sun is expected to have length 1.
  const Vec3 up = std::fabs(to_sun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 light_view = glm::lookAt(centre + to_sun * sun_distance, centre, up);
  // Whole texels only: the shadows stay put as the camera moves instead of shimmering.
  const float texel = 2.0f * half_extent / static_cast<float>(size_);
  // The world origin is moved to the nearest texel corner, and everything else moves with it. With
  // size_ 2000 a texel is 0.07: an origin.x of 10.03 is 143.3 texels, rounds to 143 (10.01), and
  // the view shifts by -0.02.
  Vec4 origin = light_view * Vec4(0, 0, 0, 1);
  light_view[3][0] -= origin.x - std::round(origin.x / texel) * texel;
  light_view[3][1] -= origin.y - std::round(origin.y / texel) * texel;
  Mat4 ortho = glm::ortho(-half_extent, half_extent, -half_extent, half_extent, 1.0f, 2.0f * sun_distance);
  light_view_proj_ = ortho * light_view;

  glGetIntegerv(GL_VIEWPORT, saved_viewport_);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved_framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);  // thin panels cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the sun, so that lit surfaces do not shadow
  // themselves.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(program_.id());
  glUniformMatrix4fv(u_light_view_proj_, 1, GL_FALSE, &light_view_proj_[0][0]);
}

void ShadowPass::end() {
  // Depth testing, culling and the bound program keep the values begin() gave them.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(saved_framebuffer_));
  glViewport(saved_viewport_[0], saved_viewport_[1], saved_viewport_[2], saved_viewport_[3]);
}

}  // namespace bl
