#pragma once
// Draws ImGui's vertex lists with OpenGL 3.3 in place of the stock backend: its program goes
// through GlProgram, so a warm start loads it as a kept binary, and its font atlas is kept
// in GL as one channel only (the glyphs are white: GL reads each texel back as (1, 1, 1, a)).
#include "render/gl_program.h"

struct ImDrawData;

namespace bl {

class ImGuiRenderer {
 public:
  // Needs the current ImGui context, its fonts added, and a current GL context.
  ImGuiRenderer();
  ImGuiRenderer(const ImGuiRenderer&) = delete;
  ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;
  ~ImGuiRenderer();
  bool ready() const { return program_.id() != 0; }
  // Draws into the bound framebuffer and puts back the GL state it changed.
  void render(const ImDrawData& data);

 private:
  void upload_fonts();

  GlProgram program_;
  int u_projection_ = -1;
  int u_texture_ = -1;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0, font_texture_ = 0;
};

}  // namespace bl
