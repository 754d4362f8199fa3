/*
 * Checks the meshes built in code, asked for by name. Each is tested for shape, size, colour range
 * and winding, then the names used by the asset files and the traffic cars are looked up, so data
 * naming an unknown mesh fails here. The last test looks at which vertices take the instance's
 * colour.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "packages/traffic/car_models.h"
#include "platform/assets.h"
#include "render/mesh_library.h"

namespace bl {
namespace {

// Six times the signed volume enclosed by the triangles: positive when they wind
// counter-clockwise seen from outside, which the renderer's face culling relies on.
float signed_volume6(const MeshData& m) {
  float v = 0;
  // Sums one tetrahedron per triangle, from the origin to its three corners. A closed cube of side
  // 1 gives 6; inward winding gives -6.
  for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3)
    v += glm::dot(m.vertices[i].position, glm::cross(m.vertices[i + 1].position, m.vertices[i + 2].position));
  return v;
}

TEST(MeshLibrary, EveryMeshIsWholeTrianglesInsideTheUnitCubeAndFacesOutward) {
  // These enclose no volume, so the sign of the sum would say nothing about their winding.
  const std::set<std::string> open_surfaces = {"plane", "road"};
  for (const std::string& name : builtin_mesh_names()) {
    SCOPED_TRACE(name);
    MeshData m;
    ASSERT_TRUE(build_builtin_mesh(name, m));
    ASSERT_FALSE(m.vertices.empty());
    EXPECT_EQ(m.vertices.size() % 3, 0u);
    for (const MeshVertex& v : m.vertices) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(std::abs(v.position[k]), 0.5f + 0.011f);
        EXPECT_GE(v.color[k], 0.0f);
        EXPECT_LE(v.color[k], 1.0f);
      }
      EXPECT_TRUE(v.tint == 0.0f || v.tint == 1.0f);
    }
    if (!open_surfaces.count(name)) {
      EXPECT_GT(signed_volume6(m), 0.0f);
    }
  }
}

TEST(MeshLibrary, TheMeshesTheScenesNameExistAndUnknownNamesDoNot) {
  MeshData m;
  for (const char* name : {"box", "bus", "car", "person", "tree", "cylinder", "road"})
    EXPECT_TRUE(build_builtin_mesh(name, m)) << name;
  // Every shape the level and world files name, and every traffic car model.
  std::set<std::string> named;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (auto it = j.find("shape"); it != j.end() && it->is_string()) named.insert(it->get<std::string>());
      for (const auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value);
    }
  };
  // With exceptions off, a file that does not parse becomes a discarded value, which is neither
  // object nor array, so the walk passes over it.
  for (const auto& e : std::filesystem::recursive_directory_iterator(asset_dir()))
    if (e.path().extension() == ".json") walk(nlohmann::json::parse(std::ifstream(e.path()), nullptr, false));
  for (const auto& model : traffic::car_models()) named.insert(std::string(model.mesh));
  EXPECT_GT(named.size(), 3u);
  for (const std::string& name : named) EXPECT_TRUE(build_builtin_mesh(name, m)) << name;
  // Three vertices are left in place to show that a failed build does not touch its output.
  m.vertices.resize(3);
  EXPECT_FALSE(build_builtin_mesh("teapot", m));
  EXPECT_EQ(m.vertices.size(), 3u);
}

TEST(MeshLibrary, TintedPartsTakeTheRenderersColourAndFixedPartsKeepTheirs) {
  MeshData bus;
  ASSERT_TRUE(build_builtin_mesh("bus", bus));
  bool tinted = false, fixed = false;
  for (const MeshVertex& v : bus.vertices) (v.tint == 1.0f ? tinted : fixed) = true;
  EXPECT_TRUE(tinted);  // the body
  EXPECT_TRUE(fixed);   // windows, wheels, lights
}

}  // namespace
}  // namespace bl
