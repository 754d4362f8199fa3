/*
 * Turns a draw list into a picture. The constructor uploads each model part as a static vertex
 * buffer in meshes_, and the index there also picks the part's batch in a DrawList. For a view,
 * draw_view sorts the opaque batches, uploads the instances once, then draws the shadow map if
 * wanted, opaque meshes, sky and blended meshes, in that order. draw() can wrap this in a
 * multisampled picture, and draw_offscreen() renders to a texture kept per key. The upload puts
 * opaque instances before blended ones, and the later steps find their instances by counting in
 * that same order.
 */
#include "render/scene_renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <filesystem>

#include <glm/gtx/norm.hpp>

#include "platform/assets.h"
#include "platform/log.h"
#include "render/gl.h"
#include "render/model_loader.h"
#include "render/shadow_pass.h"

namespace bl {
namespace {

// 16 + 4 + 1 floats, so 84 bytes an instance; upload_instances and draw_batch must agree on this
// layout.
constexpr int floats_per_instance = 21;  // model matrix, colour, glow
constexpr int shadow_map_size = 2048;

// Flat shading: each vertex carries its face's normal, turned by the instance's cofactor
// matrix (the inverse transpose up to scale), so non-uniform scales light correctly. The light
// is the same over a face, so it is worked out per vertex; only the fog (by distance) and the
// sun's shadow are per pixel, which keeps the pixel work small on software renderers. The
// program is built twice: with the shadow lookups (SHADOWS 1) and without them.
const char* mesh_vs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_color;
layout(location = 2) in float a_tint;
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec3 a_emissive;
layout(location = 9) in float i_glow;
layout(location = 10) in vec3 a_normal;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_light;
out vec3 v_world;
out vec4 v_base;  // the lit colour (without the sun where shadows apply); alpha
#if SHADOWS
out vec3 v_sun;   // what the sun adds where it is not shadowed
flat out vec3 v_normal;
#endif
void main() {
  vec4 world = i_model * vec4(a_position, 1.0);
  mat3 m = mat3(i_model);
  vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal);
  // Lit from whichever side faces the eye (the same for the whole face: it is a plane).
  if (dot(n, u_camera - world.xyz) < 0.0) n = -n;
  vec3 color = mix(a_color, a_color * i_color.rgb, a_tint);
  float sky = 0.5 + 0.5 * n.y;
  vec3 sun = color * (0.45 * max(dot(n, u_light), 0.0));
  v_base = vec4(color * (0.45 + 0.15 * sky) + a_emissive * i_glow, i_color.a);
#if SHADOWS
  v_sun = sun;
  v_normal = n;
#else
  v_base.rgb += sun;
#endif
  v_world = world.xyz;
  gl_Position = u_view_proj * world;
}
)";

// Adds the sun per pixel, then the fog. The point is pushed 0.06 along its normal before the
// lookup, so that a face does not shadow itself, and points beyond the light's far plane count as
// lit. Faces turned from the sun have a zero v_sun and skip the lookups. Squaring the fog keeps it
// thin at first: with a range of 45 to 100, a point 72.5 away has fog 0.5 and takes a quarter of
// the fog colour.
const char* mesh_fs = R"(
in vec3 v_world;
in vec4 v_base;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
#if SHADOWS
in vec3 v_sun;
flat in vec3 v_normal;
uniform mat4 u_light_view_proj;
uniform sampler2DShadow u_shadow_map;
// How much of the sun reaches this point: four filtered lookups half a texel apart.
float sunlight(vec3 n) {
  vec4 p = u_light_view_proj * vec4(v_world + n * 0.06, 1.0);
  vec3 s = p.xyz / p.w * 0.5 + 0.5;
  if (s.z > 1.0) return 1.0;
  vec2 t = 0.5 / vec2(textureSize(u_shadow_map, 0));
  float lit = texture(u_shadow_map, vec3(s.xy + vec2(-t.x, -t.y), s.z))
            + texture(u_shadow_map, vec3(s.xy + vec2(t.x, -t.y), s.z))
            + texture(u_shadow_map, vec3(s.xy + vec2(-t.x, t.y), s.z))
            + texture(u_shadow_map, vec3(s.xy + vec2(t.x, t.y), s.z));
  return lit * 0.25;
}
#endif
out vec4 o_color;
void main() {
  vec3 lit = v_base.rgb;
#if SHADOWS
  if (v_sun != vec3(0.0)) lit += v_sun * sunlight(v_normal);
#endif
  float fog = clamp((length(u_camera - v_world) - u_fog_range.x) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
  o_color = vec4(mix(lit, u_fog_color, fog * fog), v_base.a);
}
)";

// GLSL wants #version before anything else, so the sources leave it out and it is put in front
// here, followed by the SHADOWS switch.
std::string with_header(const char* source, bool shadows) {
  return std::string("#version 330 core\n#define SHADOWS ") + (shadows ? "1" : "0") + "\n" + source;
}

// A vertex as the GPU gets it: the model's, and its face's normal.
struct GpuVertex {
  MeshVertex vertex;
  Vec3 normal;
};

// One triangle covering the screen at the far plane, shaded from the horizon colour at the
// bottom to the top; with `u_sun` set, by view direction instead: a haze band along the
// horizon and the sun's disc and glow.
const char* sky_vs = R"(#version 330 core
uniform mat4 u_inverse_view_proj;
out float v_height;
out vec3 v_direction;
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
  v_height = p.y * 0.5 + 0.5;
  vec4 far = u_inverse_view_proj * vec4(p, 1.0, 1.0);
  vec4 near = u_inverse_view_proj * vec4(p, -1.0, 1.0);
  v_direction = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* sky_fs = R"(#version 330 core
in float v_height;
in vec3 v_direction;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform bool u_sun;
uniform vec3 u_light;
out vec4 o_color;
void main() {
  if (!u_sun) {
    o_color = vec4(mix(u_horizon, u_top, clamp(v_height, 0.0, 1.0)), 1.0);
    return;
  }
  vec3 d = normalize(v_direction);
  float up = max(d.y, 0.0);
  vec3 c = mix(u_horizon, u_top, sqrt(up));
  c = mix(c, vec3(0.93, 0.92, 0.88), exp(-up * 14.0) * 0.55);
  float toward = max(dot(d, u_light), 0.0);
  c += vec3(1.0, 0.9, 0.7) * (pow(toward, 64.0) * 0.35 + smoothstep(0.9993, 0.9996, toward));
  o_color = vec4(min(c, vec3(1.0)), 1.0);
}
)";

Vec3 rgb(Color c) { return Vec3(c.r, c.g, c.b); }

}  // namespace

// Both stages get the same `shadows` value, since the outputs of one must match the inputs of the
// other. The last two uniforms exist only in the shadowed source, and draw_view sets them only on
// sunlit_program_.
bool SceneRenderer::MeshProgram::build(bool shadows) {
  if (!program.build(with_header(mesh_vs, shadows).c_str(), with_header(mesh_fs, shadows).c_str())) return false;
  view_proj = program.uniform("u_view_proj");
  camera = program.uniform("u_camera");
  light = program.uniform("u_light");
  fog_color = program.uniform("u_fog_color");
  fog_range = program.uniform("u_fog_range");
  light_view_proj = program.uniform("u_light_view_proj");
  shadow_map = program.uniform("u_shadow_map");
  return true;
}

// An early return leaves ready_ false, and draw_view then only clears. The models are read after
// the shaders have built, so a failure there costs no model loading.
SceneRenderer::SceneRenderer(Log& log, RenderQuality quality) : log_(log), quality_(quality) {
  if (!mesh_program_.build(false) || !sunlit_program_.build(true)) {
    log_.line("Renderer: mesh shaders failed: " + mesh_program_.program.error() + sunlit_program_.program.error());
    return;
  }
  if (!sky_program_.build(sky_vs, sky_fs)) {
    log_.line("Renderer: sky shaders failed: " + sky_program_.error());
    return;
  }
  u_sky_top_ = sky_program_.uniform("u_top");
  u_sky_horizon_ = sky_program_.uniform("u_horizon");
  u_sky_sun_ = sky_program_.uniform("u_sun");
  u_sky_light_ = sky_program_.uniform("u_light");
  u_sky_inverse_ = sky_program_.uniform("u_inverse_view_proj");
  make_quality_targets();

  glGenVertexArrays(1, &sky_vao_);
  glGenBuffers(1, &instance_vbo_);
  auto models = load_models(asset_dir() / "models", log_);
  release_model_reader_code();
  // shape() hands out this entry for unknown names, so it has to exist. A box among the loaded
  // models takes precedence over the built-in one.
  if (!models.count("box")) models.emplace("box", box_model());
  // The map is walked in name order, which fixes the mesh indices that the shapes carry.
  for (const auto& [name, model] : models) add_model(name, model);
  glBindVertexArray(0);
  ready_ = true;
}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, target] : offscreen_) release(target);
  release(multisampled_);
  for (auto& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
  }
  if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
  if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
}

void SceneRenderer::set_quality(RenderQuality quality) {
  // Choosing the current preset again must not throw away and rebuild the shadow map.
  if (quality == quality_) return;
  quality_ = quality;
  make_quality_targets();
}

// Drops what the old preset had before building for the new one, so it serves both the constructor
// and a later switch. The multisampled picture is not made here, because its size is known only in
// draw().
void SceneRenderer::make_quality_targets() {
  shadow_.reset();
  release(multisampled_);
  msaa_samples_ = 0;
  if (quality_ != RenderQuality::High) return;
  shadow_ = std::make_unique<ShadowPass>();
  // Without a shadow pass the high preset still works: draw_view tests the pointer and falls back
  // on the unshadowed program.
  if (!shadow_->build(log_, shadow_map_size)) shadow_.reset();
  GLint samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &samples);
  // A driver maximum of 8 gives 4 samples, 2 gives 2, and 1 gives 0, which turns anti-aliasing
  // off.
  msaa_samples_ = samples >= 2 ? std::min(4, static_cast<int>(samples)) : 0;
}

// Adds one GpuMesh per node, in node order. The shape is given the index of the first of them, so
// it must be made before the loop grows meshes_: a model of three nodes added after five meshes
// takes 5, 6 and 7.
void SceneRenderer::add_model(const std::string& name, const Model& model) {
  shapes_.emplace(name, shape_of_model(model, static_cast<int>(meshes_.size())));
  for (const ModelNode& node : model.nodes) {
    const auto& vertices = node.mesh.vertices;
    std::vector<GpuVertex> upload(vertices.size());
    // Vertices come three to a triangle, with no index buffer. Testing i + 2 rather than size() -
    // 2 keeps the unsigned arithmetic from wrapping on an empty mesh.
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
      const Vec3 a = vertices[i].position, b = vertices[i + 1].position, c = vertices[i + 2].position;
      const Vec3 n = glm::cross(b - a, c - a);
      const float len = glm::length(n);
      // A triangle without area has no normal, and dividing by its zero length would give NaN, so
      // it gets straight up.
      for (std::size_t k = i; k < i + 3; ++k) upload[k] = {vertices[k], len > 0.0f ? n / len : Vec3(0, 1, 0)};
    }
    GpuMesh m;
    m.vertex_count = static_cast<int>(upload.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, upload.size() * sizeof(GpuVertex), upload.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    // The attribute pointer takes its buffer from the current GL_ARRAY_BUFFER binding and is
    // recorded in the bound vertex array, so both must be bound before this is called.
    auto attribute = [&](int index, int size, std::size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(GpuVertex, vertex.position));
    attribute(1, 3, offsetof(GpuVertex, vertex.color));
    attribute(2, 1, offsetof(GpuVertex, vertex.tint));
    attribute(8, 3, offsetof(GpuVertex, vertex.emissive));
    attribute(10, 3, offsetof(GpuVertex, normal));
    // The per-instance inputs: four matrix columns, colour and glow. A divisor of 1 moves them on
    // once per instance instead of once per vertex. Their pointers are left to draw_batch, as they
    // depend on where a batch starts.
    for (int i : {3, 4, 5, 6, 7, 9}) {
      glEnableVertexAttribArray(i);
      glVertexAttribDivisor(i, 1);
    }
    meshes_.push_back(m);
  }
}

// The returned pointer stays good for the renderer's life: a std::map does not move its entries,
// and nothing here removes one.
const ModelShape* SceneRenderer::shape(std::string_view name) {
  auto it = shapes_.find(name);
  if (it != shapes_.end()) return &it->second;
  // insert() reports true only the first time a name goes in, which keeps a mesh drawn every frame
  // from filling the log.
  if (unknown_logged_.insert(std::string(name)).second)
    log_.line("Renderer: unknown mesh \"" + std::string(name) + "\", drawn as a box");
  return &shapes_.find("box")->second;
}

void SceneRenderer::clear(Color color, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(color.r, color.g, color.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Packs the list into instance_vbo_: the opaque instances of the batches in order, then the
// blended ones in the same order. Called once per view, and the shadow, opaque and blended draws
// all read from it.
void SceneRenderer::upload_instances(const DrawList& list) {
  staging_.clear();
  staging_.reserve(list.instance_count() * floats_per_instance);
  auto put = [&](const std::vector<MeshInstance>& instances) {
    for (const MeshInstance& inst : instances) {
      // glm keeps a matrix as 16 consecutive floats, column by column, which is also how GLSL
      // reads attributes 3 to 6.
      const float* m = &inst.model[0][0];
      staging_.insert(staging_.end(), m, m + 16);
      staging_.insert(staging_.end(), {inst.color.r, inst.color.g, inst.color.b, inst.color.a, inst.glow});
    }
  };
  for (const MeshBatch& b : list.batches()) put(b.opaque);
  for (const MeshBatch& b : list.batches()) put(b.blended);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  std::size_t bytes = staging_.size() * sizeof(float);
  // Doubling avoids growing by a little each frame: with room for 100 instances (8400 bytes), a
  // list of 101 needs 8484 and gets 16800.
  if (bytes > instance_capacity_) instance_capacity_ = std::max<std::size_t>(bytes, instance_capacity_ * 2);
  // Fresh storage each frame, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, instance_capacity_, nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging_.data());
}

// Opaque batches go nearest first, so the depth test turns away most of the pixels hidden
// behind them before they are shaded (a software renderer pays for every shaded pixel).
void SceneRenderer::order_opaque(const DrawList& list, Vec3 eye) {
  opaque_order_.clear();
  std::size_t first = 0;
  const auto& batches = list.batches();
  // A batch is matched to the mesh of the same index, so the loop stops at the shorter of the two.
  for (std::size_t i = 0; i < batches.size() && i < meshes_.size(); ++i) {
    const auto& instances = batches[i].opaque;
    // An empty batch adds nothing to the upload, so `first` stays right without it.
    if (instances.empty()) continue;
    float nearest = std::numeric_limits<float>::max();
    // Column 3 of the matrix is the instance's position, so the distance is to its origin and not
    // its surface. Squared distances sort the same and save the square roots.
    for (const MeshInstance& inst : instances) nearest = std::min(nearest, glm::distance2(Vec3(inst.model[3]), eye));
    opaque_order_.push_back({i, first, nearest});
    // Each run remembers its place in the upload before the sort mixes them: batches of 2, 0 and 3
    // instances give runs starting at 0 and 2.
    first += instances.size();
  }
  std::sort(opaque_order_.begin(), opaque_order_.end(),
            [](const OpaqueRun& a, const OpaqueRun& b) { return a.distance2 < b.distance2; });
}

// Counts over the same batches as order_opaque; draw_view uses the sum as the index of the first
// blended instance.
std::size_t SceneRenderer::list_opaque_count(const DrawList& list) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < list.batches().size() && i < meshes_.size(); ++i) n += list.batches()[i].opaque.size();
  return n;
}

// OpenGL 3.3 has no draw call that starts at a given instance, so the instance pointers are moved
// to the batch's first one instead: with `first` at 10 they start at byte 840.
void SceneRenderer::draw_batch(const GpuMesh& mesh, std::size_t first, std::size_t count) {
  glBindVertexArray(mesh.vao);
  // Must come before the pointer calls, which take whatever buffer is bound at that moment;
  // mesh.vbo stays attached to the per-vertex attributes.
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  const GLsizei stride = floats_per_instance * sizeof(float);
  const std::size_t base = first * stride;
  // A mat4 input fills four locations, one per column, each 16 bytes after the last.
  for (int col = 0; col < 4; ++col)
    glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + 16 * sizeof(float)));
  glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + 20 * sizeof(float)));
  glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.vertex_count, static_cast<GLsizei>(count));
}

// Makes the program current and sets the uniforms both variants share. The glUniform calls act on
// the program in use, so what belongs only to the shadowed one is set after this.
void SceneRenderer::use(const MeshProgram& p, const CameraView& view, const Mat4& view_proj, Vec3 light,
                        Vec3 fog_color) {
  glUseProgram(p.program.id());
  // Fog starts at 45% of the far clip distance and is full at it, so meshes fade out before the
  // far plane cuts them off.
  const Vec2 fog_range(view.far_clip * 0.45f, view.far_clip);
  glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, &view_proj[0][0]);
  glUniform3fv(p.camera, 1, &view.position.x);
  glUniform3fv(p.light, 1, &light.x);
  glUniform3fv(p.fog_color, 1, &fog_color.x);
  glUniform2fv(p.fog_range, 1, &fog_range.x);
}

void SceneRenderer::draw(const DrawList& list, const CameraView& view, int width, int height) {
  if (!msaa_samples_ || !ready_) {
    draw_view(list, view, width, height, true);
    return;
  }
  // Drawn into a multisampled picture, then resolved into the window's framebuffer.
  GLint target = 0;
  // The caller's framebuffer need not be 0, so it is looked up before anything else is bound.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  if (!multisampled_.framebuffer || multisampled_.width != width || multisampled_.height != height)
    make_multisampled(width, height);
  // make_multisampled may have failed; the view then goes straight to the caller's framebuffer,
  // which is still bound.
  if (!multisampled_.framebuffer) {
    draw_view(list, view, width, height, true);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled_.framebuffer);
  glClear(GL_COLOR_BUFFER_BIT);
  draw_view(list, view, width, height, true);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<unsigned>(target));
  // Resolving a multisampled picture needs source and target rectangles of the same size. Only
  // colour is copied, so the caller's framebuffer does not get the scene's depth.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(target));
}

// Replaces the multisampled picture by one of the new size and leaves the framebuffer binding as
// it was. On failure multisampled_ is empty, which draw() checks.
void SceneRenderer::make_multisampled(int width, int height) {
  release(multisampled_);
  Offscreen& t = multisampled_;
  // Tells release() which delete call fits `color`. It must follow the release above, which resets
  // all fields.
  t.color_is_renderbuffer = true;
  t.width = width;
  t.height = height;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_samples_, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  // The depth buffer needs the same sample count as the colour, or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_samples_, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(previous));
  if (!complete) {
    log_.line("Renderer: no anti-aliasing on this driver");
    release(multisampled_);
    // Stops draw() from trying again each frame; make_quality_targets sets the count anew when the
    // preset changes.
    msaa_samples_ = 0;
  }
}

// Draws one view into the bound framebuffer. The steps depend on their order: the upload comes
// before the first draw, the opaque meshes lay down the depth that the sky and the blended meshes
// are tested against, and the blended ones need the finished colours behind them.
void SceneRenderer::draw_view(const DrawList& list, const CameraView& view, int width, int height, bool main_view) {
  glViewport(0, 0, width, height);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!ready_) {
    clear(view.background, width, height);
    return;
  }
  Vec3 top = rgb(view.background) * 0.8f;
  // Goes 35% of the way to white, so a channel of 0.4 becomes 0.61. The same colour serves as the
  // fog, so distant meshes fade towards the horizon.
  Vec3 horizon = glm::mix(rgb(view.background), Vec3(1.0f), 0.35f);
  // Points from the scene towards the sun. It must have length 1, as the shaders use its dot
  // products as cosines.
  const Vec3 light = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
  const auto& batches = list.batches();
  order_opaque(list, view.position);
  // Used for the shadow map and for the picture, with whatever program is current. The runs are
  // drawn in sorted order, but each finds its instances through its own `first`.
  auto draw_opaque = [&] {
    for (const OpaqueRun& run : opaque_order_) draw_batch(meshes_[run.mesh], run.first, batches[run.mesh].opaque.size());
    return list_opaque_count(list);
  };

  glDisable(GL_BLEND);
  upload_instances(list);
  const bool shadows = main_view && shadow_;
  if (shadows) {
    shadow_->begin(view, light);
    draw_opaque();
    shadow_->end();
  }
  // The state is set in full here instead of being assumed, as the shadow pass or other drawing
  // may have run before.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // The view maps the camera's right to the screen's right, a mirror of OpenGL's convention,
  // so faces wound counter-clockwise from outside arrive clockwise on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  const Mat4 view_proj = view.projection * view.view;
  use(shadows ? sunlit_program_ : mesh_program_, view, view_proj, light, horizon);
  if (shadows) {
    glUniformMatrix4fv(sunlit_program_.light_view_proj, 1, GL_FALSE, &shadow_->light_view_proj()[0][0]);
    // The sampler is given texture unit 0, where the depth texture is bound next.
    glUniform1i(sunlit_program_.shadow_map, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_->depth_texture());
  }
  std::size_t first = draw_opaque();
  if (shadows) glBindTexture(GL_TEXTURE_2D, 0);

  // The sky fills only what no opaque mesh covered: it sits at the far plane.
  glDisable(GL_CULL_FACE);
  // The sky's depth is exactly 1.0, the same as the cleared buffer, so GL_LESS would reject it
  // everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(sky_program_.id());
  const bool sun = quality_ == RenderQuality::High;
  // Lets the sky's vertex shader turn screen corners back into view directions.
  Mat4 inverse = glm::inverse(view_proj);
  glUniform3fv(u_sky_top_, 1, &top.x);
  glUniform3fv(u_sky_horizon_, 1, &horizon.x);
  glUniform1i(u_sky_sun_, sun ? 1 : 0);
  glUniform3fv(u_sky_light_, 1, &light.x);
  glUniformMatrix4fv(u_sky_inverse_, 1, GL_FALSE, &inverse[0][0]);
  // The core profile refuses to draw without a vertex array, even though the sky's three corners
  // come from gl_VertexID alone.
  glBindVertexArray(sky_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthFunc(GL_LESS);

  // See-through meshes last, blended over the opaque ones without hiding each other.
  use(mesh_program_, view, view_proj, light, horizon);
  // The plain program is used here even with shadows on, so see-through meshes are lit as if
  // nothing stood between them and the sun.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is still tested, so opaque meshes hide what is behind them, but not written. The batches
  // are blended in list order, not by distance.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (std::size_t i = 0; i < batches.size() && i < meshes_.size(); ++i) {
    if (!batches[i].blended.empty()) draw_batch(meshes_[i], first, batches[i].blended.size());
    // Continues from the opaque total, in the order upload_instances stored the blended instances.
    first += batches[i].blended.size();
  }
  // glClear obeys the depth mask, so with writes left off the next view's depth clear would do
  // nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Names of 0 are skipped and the struct is reset, so a half-made or already released target can be
// passed. The reset also zeroes the size, which makes the next use rebuild it.
void SceneRenderer::release(Offscreen& t) {
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  if (t.color && t.color_is_renderbuffer) glDeleteRenderbuffers(1, &t.color);
  else if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = Offscreen{};
}

unsigned SceneRenderer::draw_offscreen(const void* key, const DrawList& list, const CameraView& view,
                                       int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // A new key starts with size 0 x 0, so its first call always takes the branch that creates the
  // picture.
  Offscreen& t = offscreen_[key];
  if (t.width != width || t.height != height) {
    release(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and the default minifying filter expects mipmaps, without
    // which it could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      log_.line("Renderer: an offscreen view could not be made");
      release(t);
      t.width = width;  // not tried again at this size
      t.height = height;
    }
  }
  // Set even when the picture could not be made: otherwise drop_unused_offscreen would erase the
  // entry and, with it, the size not to try again.
  t.used = true;
  if (!t.framebuffer) return 0;
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  // Passing false leaves out the shadow pass, whose map is made for the main view.
  draw_view(list, view, width, height, false);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return t.color;
}

// A picture drawn since the last call survives this one with its mark cleared, and is freed by the
// next call unless it is drawn in between. A texture from draw_offscreen is therefore good only
// until then, or until its key is drawn at another size.
void SceneRenderer::drop_unused_offscreen() {
  for (auto it = offscreen_.begin(); it != offscreen_.end();) {
    if (!it->second.used) {
      release(it->second);
      it = offscreen_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace bl
