/*
 * Draws ImGui's vertex lists with OpenGL. The constructor builds the program, one vertex array
 * with its two buffers, and the font texture; render() then refills those buffers for each list
 * and issues one draw per visible command. Both hold a SavedState while they change bindings, so
 * the caller's program, textures and blending come back at scope end. Texture names travel through
 * ImGui as texture IDs: upload_fonts stores one in the atlas and render() turns each command's ID
 * back into a name.
 */
#include "render/imgui_renderer.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "render/gl.h"

namespace bl {
namespace {

// Positions arrive in display units and u_projection takes them to clip space. Locations 0, 1 and
// 2 must match the attribute pointers set in the ImGuiRenderer constructor.
const char* imgui_vs = R"(#version 330 core
uniform mat4 u_projection;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// The font texture samples as white with the glyph's coverage in alpha, so this one product serves
// both text and coloured images.
const char* imgui_fs = R"(#version 330 core
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// The GL state the draw changes, taken before and put back after.
struct SavedState {
  GLint program = 0, vao = 0, array_buffer = 0, texture = 0, active_texture = 0;
  GLint viewport[4] = {};
  GLint blend_src_rgb = 0, blend_dst_rgb = 0, blend_src_alpha = 0, blend_dst_alpha = 0;
  GLint blend_equation_rgb = 0, blend_equation_alpha = 0;
  GLboolean blend = GL_FALSE, cull = GL_FALSE, depth = GL_FALSE, scissor = GL_FALSE;

  SavedState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
    // The active unit is read before switching to unit 0: a texture binding belongs to its unit,
    // and unit 0 is the one the drawing uses.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_src_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_dst_alpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blend_equation_rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blend_equation_alpha);
    blend = glIsEnabled(GL_BLEND);
    cull = glIsEnabled(GL_CULL_FACE);
    depth = glIsEnabled(GL_DEPTH_TEST);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
  }

  ~SavedState() {
    glUseProgram(static_cast<GLuint>(program));
    // Unit 0 is still active here, so the texture returns to the unit it was read from; only then
    // is the caller's unit selected again.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(active_texture));
    // The index buffer binding is part of the vertex array, so it comes back with this call and
    // needs no field of its own.
    glBindVertexArray(static_cast<GLuint>(vao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer));
    glBlendEquationSeparate(static_cast<GLenum>(blend_equation_rgb), static_cast<GLenum>(blend_equation_alpha));
    glBlendFuncSeparate(static_cast<GLenum>(blend_src_rgb), static_cast<GLenum>(blend_dst_rgb),
                        static_cast<GLenum>(blend_src_alpha), static_cast<GLenum>(blend_dst_alpha));
    set(GL_BLEND, blend);
    set(GL_CULL_FACE, cull);
    set(GL_DEPTH_TEST, depth);
    set(GL_SCISSOR_TEST, scissor);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }

  static void set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
};

}  // namespace

ImGuiRenderer::ImGuiRenderer() {
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "busline_opengl3";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // glDrawElementsBaseVertex
  // On failure no vertex array, buffer or texture is made.
  if (!program_.build(imgui_vs, imgui_fs)) return;
  u_projection_ = program_.uniform("u_projection");
  u_texture_ = program_.uniform("u_texture");
  // Lasts to the end of the constructor, so it also undoes the texture binding made in
  // upload_fonts.
  SavedState saved;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Recorded in the vertex array, so render() gets this buffer back by binding vao_ alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER. Later glBufferData calls
  // replace the contents but not the buffer's name, so this layout is set up just once.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Normalised bytes: 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  upload_fonts();
}

ImGuiRenderer::~ImGuiRenderer() {
  if (font_texture_) glDeleteTextures(1, &font_texture_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = nullptr;
  io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
}

// One channel in GL; neither the atlas's pixels nor the font file stay in the heap.
void ImGuiRenderer::upload_fonts() {
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  // Builds the atlas if that has not been done, so fonts must be added before this point. The
  // pixels still belong to the atlas.
  fonts.GetTexDataAsAlpha8(&alpha, &width, &height);
  glGenTextures(1, &font_texture_);
  glBindTexture(GL_TEXTURE_2D, font_texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Red, the sole stored channel, is read as alpha and the colours as one: coverage 0.5 samples as
  // (1, 1, 1, 0.5), and red text comes out as (1, 0, 0, 0.5).
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Rows are packed without padding. With GL's default alignment of 4, a row 510 bytes wide would
  // be read as 512 and the image would slant.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(font_texture_)));
  // Must follow glTexImage2D, which has copied the pixels by the time it returns.
  fonts.ClearTexData();
  fonts.ClearInputData();
}

void ImGuiRenderer::render(const ImDrawData& data) {
  const ImVec2 scale = data.FramebufferScale;
  const int fb_width = static_cast<int>(data.DisplaySize.x * scale.x);
  const int fb_height = static_cast<int>(data.DisplaySize.y * scale.y);
  if (!ready() || fb_width <= 0 || fb_height <= 0 || data.CmdListsCount == 0) return;
  SavedState saved;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage builds up in the framebuffer: 0.5 drawn over 0.5
  // gives 0.5 + 0.5 * 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fb_width, fb_height);

  // Display space to clip space, y down.
  const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
  // Stored by columns. For an 800 by 600 display at the origin, x = 0 gives -1 and x = 800 gives 2
  // - 1 = 1; y = 0 gives 1, the top, and y = 600 gives -2 + 1 = -1.
  const float projection[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0,
                                0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  glUseProgram(program_.id());
  glUniform1i(u_texture_, 0);
  glUniformMatrix4fv(u_projection_, 1, GL_FALSE, projection);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  // ImDrawIdx is a build option of ImGui, either 16 or 32 bits wide.
  const GLenum index_type = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    // Replaces the whole store for each list, so the driver can hand out fresh memory while
    // earlier draws still read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        // Only ImGui's own "reset the render state" marker can appear: we install no callbacks.
        continue;
      }
      // ClipRect holds left, top, right and bottom in display units; lo and hi are its corners in
      // framebuffer pixels, still with y down.
      const ImVec2 lo((cmd.ClipRect.x - l) * scale.x, (cmd.ClipRect.y - t) * scale.y);
      const ImVec2 hi((cmd.ClipRect.z - l) * scale.x, (cmd.ClipRect.w - t) * scale.y);
      // An empty rectangle shows nothing, and glScissor rejects negative sizes.
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
      // GL counts scissor rows from the bottom: in a framebuffer 600 high, a clip from y = 100 to
      // 250 starts at row 350 and is 150 high.
      glScissor(static_cast<int>(lo.x), static_cast<int>(static_cast<float>(fb_height) - hi.y),
                static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
      // The index offset is passed in bytes, so 300 two-byte indices become 600. VtxOffset is
      // added to each index, which lets 16-bit indices reach past 65,535: index 5 with offset
      // 70,000 reads vertex 70,005.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), index_type,
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                               static_cast<GLint>(cmd.VtxOffset));
    }
  }
}

}  // namespace bl
