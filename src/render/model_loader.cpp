/*
 * Turns .glb files into Models held in memory. load_models walks a folder and calls load_model for
 * each file, which falls back to box_model() when read_model gives nothing. read_model runs its
 * steps in a fixed order: a capped read, check_glb on the raw bytes, the assimp import, gather to
 * flatten the node tree, then fit_unit_cube. A failed step leaves its reason in `why`, phrased to
 * follow the file's name in the log. release_model_reader_code stands apart and gives back memory
 * taken by the importer's code.
 */
#include "render/model_loader.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>
#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/json.h"
#include "platform/log.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// The size is asked for before the buffer is allocated, so a file over `cap` costs no memory.
std::optional<std::vector<unsigned char>> read_capped(const fs::path& path, std::size_t cap,
                                                      std::string& why) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) {
    why = "cannot be read";
    return std::nullopt;
  }
  if (size > cap) {
    why = "is larger than " + std::to_string(cap) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> data(static_cast<std::size_t>(size));
  // read() has to fill the whole buffer, so a file that shrank after its size was taken fails
  // here. An empty file passes with no bytes and is turned down by check_glb's length test.
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    why = "cannot be read";
    return std::nullopt;
  }
  return data;
}

// Copies the bytes because `p` need not be aligned for a 32-bit load. The caller makes sure four
// bytes are there.
std::uint32_t u32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // glTF is little-endian, as every machine the game runs on
}

// Checks the container and the counts its JSON declares before assimp allocates for them.
bool check_glb(const std::vector<unsigned char>& data, const ModelLimits& limits, std::string& why) {
  // The fixed fields read below end at byte 20, so this length test has to come first; it also
  // keeps `data.size() - 20` from wrapping.
  if (data.size() < 20 || u32(data.data()) != 0x46546C67u) {
    why = "is not a glTF binary file";
    return false;
  }
  if (u32(data.data() + 4) != 2) {
    why = "is not glTF version 2";
    return false;
  }
  if (u32(data.data() + 8) != data.size()) {
    why = "is truncated or has a wrong length";
    return false;
  }
  std::uint32_t json_length = u32(data.data() + 12);
  // The JSON has to end inside the file: with 100 bytes in all, a declared length of 80 passes and
  // 81 fails.
  if (u32(data.data() + 16) != 0x4E4F534Au || json_length > data.size() - 20) {
    why = "has no readable JSON chunk";
    return false;
  }
  std::string_view text(reinterpret_cast<const char*>(data.data() + 20), json_length);
  std::string error;
  auto parsed = parse_json_limited(text, JsonLimits{data.size(), limits.max_json_depth}, &error);
  if (!parsed || !parsed->is_object()) {
    why = "has a broken JSON chunk" + (error.empty() ? std::string() : " (" + error + ")");
    return false;
  }
  const nlohmann::json& doc = *parsed;
  // A key that is missing or is not an array counts as 0, so it passes the limits.
  auto count = [&](const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? it->size() : 0;
  };
  if (count("nodes") > limits.max_nodes || count("meshes") > limits.max_nodes) {
    why = "has more than " + std::to_string(limits.max_nodes) + " nodes or meshes";
    return false;
  }
  if (auto it = doc.find("accessors"); it != doc.end() && it->is_array()) {
    for (const auto& a : *it) {
      auto c = a.is_object() ? a.value("count", std::uint64_t{0}) : 0;
      if (c > limits.max_accessor_count) {
        why = "declares " + std::to_string(c) + " elements in one accessor";
        return false;
      }
    }
  }
  // Everything must come from the file itself: a path to another file is not followed.
  for (const char* key : {"buffers", "images"}) {
    // Any `uri` is refused, even one that embeds its data as text, so buffers and images have to
    // sit in the file's binary part.
    if (auto it = doc.find(key); it != doc.end() && it->is_array()) {
      for (const auto& b : *it) {
        if (b.is_object() && b.contains("uri")) {
          why = "refers to data outside the file";
          return false;
        }
      }
    }
  }
  return true;
}

Vec3 to_vec(const aiVector3D& v) { return Vec3(v.x, v.y, v.z); }

// The defaults are what a mesh without a usable material gets: white, unlit and not taking the
// renderer's colour.
struct MaterialLook {
  Vec3 base{1, 1, 1};
  Vec3 emissive{0, 0, 0};
  bool paint = false;
};

// Only the first five characters of the name decide `paint`, and case counts: "paint_body"
// matches, "Paint" does not.
MaterialLook material_look(const aiMaterial* m) {
  MaterialLook out;
  if (!m) return out;
  aiString name;
  if (m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.paint = std::strncmp(name.C_Str(), "paint", 5) == 0;
  aiColor4D c;
  // The diffuse colour is asked for only when there is no base colour; with neither, the white
  // default stays.
  if (m->Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS || m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
    out.base = Vec3(c.r, c.g, c.b);
  aiColor3D e;
  if (m->Get(AI_MATKEY_COLOR_EMISSIVE, e) == AI_SUCCESS) out.emissive = Vec3(e.r, e.g, e.b);
  out.base = glm::clamp(out.base, Vec3(0.0f), Vec3(1.0f));
  out.emissive = glm::clamp(out.emissive, Vec3(0.0f), Vec3(1.0f));
  return out;
}

// Gathers the nodes that carry meshes, each with its triangles in model space around its
// pivot (the node's origin).
void gather(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, Model& out,
            std::size_t& vertices, const ModelLimits& limits, bool& too_many) {
  // `world` carries the transforms of all ancestors, so children must receive it and not the
  // node's own matrix.
  aiMatrix4x4 world = parent * node.mTransformation;
  if (node.mNumMeshes > 0) {
    ModelNode n;
    n.name = node.mName.C_Str();
    n.pivot = to_vec(world * aiVector3D(0, 0, 0));
    for (unsigned k = 0; k < node.mNumMeshes && !too_many; ++k) {
      if (node.mMeshes[k] >= scene.mNumMeshes) continue;
      const aiMesh& mesh = *scene.mMeshes[node.mMeshes[k]];
      // A mesh may mix triangles with points or lines; it passes here and its other faces are
      // dropped one by one below.
      if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
      MaterialLook look = material_look(mesh.mMaterialIndex < scene.mNumMaterials
                                            ? scene.mMaterials[mesh.mMaterialIndex] : nullptr);
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) continue;
        // `vertices` is shared by the whole recursion, so the limit holds for the model and not
        // per node. With a limit of 9, the third triangle still fits and the fourth sets
        // `too_many`, which stops every level.
        if ((vertices += 3) > limits.max_vertices) {
          too_many = true;
          break;
        }
        for (unsigned i = 0; i < 3; ++i) {
          unsigned v = face.mIndices[i];
          if (v >= mesh.mNumVertices) continue;
          MeshVertex mv;
          // Rotation and scale are baked in and only the pivot is taken out, so pivot + position
          // gives the point in model space again.
          mv.position = to_vec(world * mesh.mVertices[v]) - n.pivot;
          Vec3 vc(1.0f);
          if (mesh.HasVertexColors(0)) {
            const aiColor4D& c = mesh.mColors[0][v];
            vc = glm::clamp(Vec3(c.r, c.g, c.b), Vec3(0.0f), Vec3(1.0f));
          }
          mv.color = look.base * vc;
          mv.tint = look.paint ? 1.0f : 0.0f;
          mv.emissive = look.emissive;
          n.mesh.vertices.push_back(mv);
        }
      }
    }
    if (n.mesh.vertices.size() % 3 != 0) n.mesh.vertices.resize(n.mesh.vertices.size() / 3 * 3);
    // A node without triangles is left out, but its children are still visited with its transform
    // applied.
    if (!n.mesh.vertices.empty()) out.nodes.push_back(std::move(n));
  }
  for (unsigned c = 0; c < node.mNumChildren && !too_many; ++c)
    gather(scene, *node.mChildren[c], world, out, vertices, limits, too_many);
}

// Fits the model into the unit cube; a flat axis (a plane) keeps its scale.
void fit_unit_cube(Model& m) {
  // The bounds start inside out so that the first vertex sets both. This needs at least one
  // vertex, which read_model ensures by turning down a model without nodes.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const ModelNode& n : m.nodes)
    for (const MeshVertex& v : n.mesh.vertices) {
      lo = glm::min(lo, n.pivot + v.position);
      hi = glm::max(hi, n.pivot + v.position);
    }
  // Each axis is scaled on its own. For x from 2 to 6 the centre is 4 and the scale 0.25, so a
  // pivot at 3 moves to -0.25 and a vertex offset of 1 becomes 0.25, placing that vertex at 0.
  Vec3 extent = hi - lo, centre = (lo + hi) * 0.5f, scale(1.0f);
  for (int k = 0; k < 3; ++k)
    if (extent[k] > 1e-6f) scale[k] = 1.0f / extent[k];
  // The fit loses the proportions, so the size is kept here for whoever needs them.
  m.extent = extent;
  for (ModelNode& n : m.nodes) {
    n.pivot = (n.pivot - centre) * scale;
    // Offsets are only scaled; the shift to the centre is already in the pivot.
    for (MeshVertex& v : n.mesh.vertices) v.position *= scale;
  }
}

std::optional<Model> read_model(const fs::path& path, const ModelLimits& limits, std::string& why) {
  auto data = read_capped(path, limits.max_file_bytes, why);
  if (!data || !check_glb(*data, limits, why)) return std::nullopt;
  // The importer owns the scene and frees it on return, so gather copies what the model keeps.
  Assimp::Importer importer;
  // Data in memory has no file name, so the "glb" hint tells assimp the format.
  const aiScene* scene = importer.ReadFileFromMemory(
      data->data(), data->size(),
      aiProcess_Triangulate | aiProcess_ValidateDataStructure | aiProcess_LimitBoneWeights, "glb");
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    why = "could not be read";
    if (*importer.GetErrorString()) why += std::string(": ") + importer.GetErrorString();
    return std::nullopt;
  }
  Model m;
  std::size_t vertices = 0;
  bool too_many = false;
  gather(*scene, *scene->mRootNode, aiMatrix4x4(), m, vertices, limits, too_many);
  if (too_many) {
    why = "has more than " + std::to_string(limits.max_vertices) + " vertices";
    return std::nullopt;
  }
  if (m.nodes.empty()) {
    why = "holds no triangles";
    return std::nullopt;
  }
  fit_unit_cube(m);
  return m;
}

}  // namespace

Model box_model() {
  Model m;
  m.fallback = true;
  ModelNode n;
  n.name = "box";
  const Vec3 white(1.0f);
  Vec3 p[8];
  // The bits of `i` pick the corner: 5 is binary 101, so +x, -y, +z.
  for (int i = 0; i < 8; ++i) p[i] = Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // Each face becomes two triangles sharing the diagonal f[0]-f[2], 36 vertices in all.
  for (const auto& f : faces)
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) n.mesh.vertices.push_back({p[k], white, 1.0f, Vec3(0.0f)});
  m.nodes.push_back(std::move(n));
  return m;
}

Model load_model(const fs::path& path, Log& log, const ModelLimits& limits) {
  std::string why;
  if (auto m = read_model(path, limits, why)) return std::move(*m);
  log.line("Models: " + path.filename().string() + " " + why + "; drawn as a box");
  return box_model();
}

// Keys are file names without the extension, so "bus.glb" is found as "bus". A file that cannot be
// read still gets an entry, holding the box.
std::map<std::string, Model, std::less<>> load_models(const fs::path& dir, Log& log, const ModelLimits& limits) {
  std::map<std::string, Model, std::less<>> out;
  std::error_code ec;
  // When the folder cannot be opened, `ec` is set and the loop runs zero times, giving an empty
  // map.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".glb") continue;
    out.emplace(entry.path().stem().string(), load_model(entry.path(), log, limits));
  }
  if (ec) log.line("Models: the folder " + dir.filename().string() + " cannot be read");
  return out;
}

// Finds the library that holds aiGetVersionMajor and drops its code pages from memory. They are
// backed by the file, so a later call into assimp reads them in again.
void release_model_reader_code() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&aiGetVersionMajor), &info) || !info.dli_fname) return;
  std::error_code ec;
  // The maps list resolved paths, so symbolic links have to be followed before comparing.
  const std::string library = fs::canonical(info.dli_fname, ec).string();
  if (ec) return;
  // Only the executable mapping: the library's other mappings hold data its loader wrote.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode;
    // The path is the rest of the line, since it may hold spaces.
    std::getline(fields >> std::ws, path);
    std::size_t start = 0, end = 0;
    if (perms != "r-xp" || path != library || std::sscanf(range.c_str(), "%zx-%zx", &start, &end) != 2) continue;
    // The result is not checked: on failure the pages just stay in memory.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
}

}  // namespace bl
