/*
 * Checks the model files and their reader against the rest of the game. The shipped models are
 * loaded and compared with the unit cube, the names in the asset files, the physics' wheel mounts
 * and the driver's joints. Small glTF binaries built in memory, along with damaged or limited
 * copies of a real one, then exercise the failure path, where a load gives a box and one log line.
 * Most checks read the log kept in memory, so an unexpected message fails a test too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "driving/bus_templates.h"
#include "engine/log.h"
#include "packages/traffic/car_models.h"
#include "packages/vehicle/bus_layout.h"
#include "platform/assets.h"
#include "physics/bullet_world.h"
#include "render/model_loader.h"
#include "support/test_app.h"
#include "world/driver_figure.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

const fs::path model_dir = asset_dir() / "models";
// Lines stay in memory instead of going to stderr, which lets the tests count and search them.
const EngineLog::Options quiet{.to_stderr = false, .keep_in_memory = true, .file = {}};

// Gives the first node of that name, or null. The pointer reaches into the model's own node list,
// so the model must outlive it.
const ModelNode* node(const Model& m, std::string_view name) {
  for (const ModelNode& n : m.nodes)
    if (n.name == name) return &n;
  return nullptr;
}

// Resident bytes of the mappings of the assimp library that `perms` (e.g. "r-xp") describes.
std::size_t assimp_resident_kib(std::string_view perms) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool in = false;
  std::size_t kib = 0;
  while (std::getline(smaps, line)) {
    // A mapping's header line starts with a lowercase hex address, while its attribute lines start
    // with a capital. Each header therefore decides whether the Rss line after it counts.
    if (!line.empty() && std::string_view("0123456789abcdef").find(line[0]) != std::string_view::npos) {
      in = line.find("libassimp") != std::string::npos && line.find(perms) != std::string::npos;
    } else if (in && line.starts_with("Rss:")) {
      // The kernel writes Rss in kB, so the sum is in KiB; stoul skips the padding and stops at
      // the unit.
      kib += std::stoul(line.substr(4));
    }
  }
  return kib;
}

// The model reader's code leaves the resident memory after the read, and a model read after
// that reads the same.
TEST(Models, TheReadersCodeLeavesMemoryAndAModelReadAfterReadsTheSame) {
  EngineLog log(quiet);
  const Model before = load_model(model_dir / "bus0.glb", log);
  // The code must be resident first, or the drop below would prove nothing.
  ASSERT_GT(assimp_resident_kib("r-xp"), 256u);
  release_model_reader_code();
  EXPECT_LT(assimp_resident_kib("r-xp"), 64u);
  const Model after = load_model(model_dir / "bus0.glb", log);
  ASSERT_FALSE(after.fallback);
  ASSERT_EQ(after.nodes.size(), before.nodes.size());
  for (std::size_t i = 0; i < after.nodes.size(); ++i) {
    EXPECT_EQ(after.nodes[i].name, before.nodes[i].name);
    ASSERT_EQ(after.nodes[i].mesh.vertices.size(), before.nodes[i].mesh.vertices.size());
    // Compares raw bytes, so even a last-bit difference in a float fails.
    EXPECT_EQ(std::memcmp(after.nodes[i].mesh.vertices.data(), before.nodes[i].mesh.vertices.data(),
                          before.nodes[i].mesh.vertices.size() * sizeof(MeshVertex)), 0);
  }
}

TEST(Models, EveryModelReadsWholeAndFitsTheUnitCube) {
  EngineLog log(quiet);
  auto models = load_models(model_dir, log);
  EXPECT_EQ(log.line_count(), 0u);
  ASSERT_GT(models.size(), 20u);
  for (const auto& [name, m] : models) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(m.fallback);
    for (const ModelNode& n : m.nodes) {
      ASSERT_EQ(n.mesh.vertices.size() % 3, 0u);
      for (const MeshVertex& v : n.mesh.vertices) {
        for (int k = 0; k < 3; ++k) {
          // Vertices are stored relative to their node's pivot, so the pivot is added back before
          // the cube's bounds are tested.
          EXPECT_LE(std::abs(n.pivot[k] + v.position[k]), 0.5f + 1e-4f);
          EXPECT_GE(v.color[k], 0.0f);
          EXPECT_LE(v.color[k], 1.0f);
        }
        EXPECT_TRUE(v.tint == 0.0f || v.tint == 1.0f);
      }
    }
  }
  // Every shape the level and world files name, every traffic car and every bus exists.
  std::set<std::string> named = {"box", "person", "tree", "cylinder", "road", "stop_marking"};
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (auto it = j.find("shape"); it != j.end() && it->is_string()) named.insert(it->get<std::string>());
      for (const auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value);
    }
  };
  for (const auto& e : fs::recursive_directory_iterator(asset_dir()))
    if (e.path().extension() == ".json") walk(nlohmann::json::parse(std::ifstream(e.path()), nullptr, false));
  for (const auto& model : traffic::car_models()) named.insert(std::string(model.mesh));
  for (int i = 0; i < bus_count; ++i) named.insert(bus_appearance(i).model);
  for (const std::string& name : named) EXPECT_TRUE(models.count(name)) << name;
}

// Where a bus's driver sits, in the bus's frame.
Vec3 driver_seat(int bus) {
  // The bus is placed at the origin without rotation. A template without a driver gives a zero
  // seat, which the joint checks then measure from.
  test::TestApp app;
  app.scene().instantiate(bus_templates()[static_cast<std::size_t>(bus)], Vec3(0), identity_rotation());
  GameObject* driver = app.scene().find("Driver");
  return driver ? driver->local_position() : Vec3(0);
}

// The wheels the player sees must turn where the physics has them, the driver's limbs bend where
// the game bends them, and each bus must be its own shape: the seven differ in size or in their
// doors.
TEST(Models, BusesMatchTheirWheelMountsAndDifferFromEachOther) {
  EngineLog log(quiet);
  // The sum can coincide for different sizes: 3.0 m by 12.0 m and 3.25 m by 9.5 m both give 420.
  // Such a pair must differ in doors.
  std::set<std::pair<int, int>> shapes;  // (height in cm + length in dm, door count)
  for (int i = 0; i < bus_count; ++i) {
    SCOPED_TRACE(i);
    const BusAppearance look = bus_appearance(i);
    Model m = load_model(model_dir / (look.model + ".glb"), log);
    ASSERT_FALSE(m.fallback);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.extent[k], look.size[k], 0.03f);
    auto mounts = vehicle::bus_wheels(look.size.z);
    const char* wheels[] = {"wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr"};
    for (int w = 0; w < 4; ++w) {
      const ModelNode* n = node(m, wheels[w]);
      ASSERT_NE(n, nullptr) << wheels[w];
      // Unit-cube coordinates times the size give metres about the centre; half the height then
      // moves the underside to y = 0. On a 3 m high bus, a pivot at y = -0.4 lands at -1.2 + 1.5 =
      // 0.3 m.
      Vec3 at = n->pivot * look.size + Vec3(0, look.size.y / 2, 0);
      EXPECT_NEAR(at.x, mounts[w].connection.x, 0.01f) << wheels[w];
      EXPECT_NEAR(at.z, mounts[w].connection.z, 0.01f) << wheels[w];
      // Height is compared with the radius, not the mount's connection point, since a wheel
      // standing on y = 0 has its centre one radius up.
      EXPECT_NEAR(at.y, mounts[w].radius, 0.01f) << wheels[w];
    }
    // The driver's joints, where the game bends the limbs about them.
    const Vec3 seat = driver_seat(i);
    for (const FigureLimb& limb : driver_limbs()) {
      const ModelNode* upper = node(m, limb.upper_node);
      const ModelNode* lower = node(m, limb.lower_node);
      ASSERT_TRUE(upper && lower) << limb.upper_node;
      auto metres = [&](const ModelNode* n) { return n->pivot * look.size + Vec3(0, look.size.y / 2, 0); };
      EXPECT_NEAR(glm::distance(metres(upper), seat + limb.root), 0.0f, 0.01f) << limb.upper_node;
      // The lower joint sits at the far end of the upper limb: the root plus the rest direction
      // times the limb's length.
      EXPECT_NEAR(glm::distance(metres(lower), seat + limb.root + limb.upper_rest * limb.upper_length), 0.0f, 0.01f)
          << limb.lower_node;
    }
    // Doors are numbered from 0 without gaps; counting stops at the first missing number.
    int doors = 0;
    while (node(m, "door_" + std::to_string(doors))) ++doors;
    EXPECT_GE(doors, 1);
    for (const char* part : {"brake_lights", "reverse_lights", "indicator_left", "indicator_right", "driver",
                             "driver_arm_left", "driver_arm_right", "driver_leg_left", "driver_leg_right"})
      EXPECT_NE(node(m, part), nullptr) << part;
    shapes.insert({static_cast<int>(look.size.y * 100 + look.size.z * 10), doors});
  }
  // A set drops duplicates, so a smaller size means two buses share a shape.
  EXPECT_EQ(shapes.size(), static_cast<std::size_t>(bus_count));
  EXPECT_EQ(log.line_count(), 0u);
}

// A glTF binary container around `json`, with `bin` as its buffer chunk when given.
std::string glb(const std::string& json, const std::string& bin = {}) {
  std::string text = json;
  while (text.size() % 4) text += ' ';
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  std::string out = u32(0x46546C67) + u32(2);
  // The length covers the 12-byte header, an 8-byte chunk header and the padded text. A JSON text
  // of 27 bytes is padded to 28, giving 48.
  std::size_t total = 12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size());
  out += u32(static_cast<std::uint32_t>(total));
  out += u32(static_cast<std::uint32_t>(text.size())) + u32(0x4E4F534A) + text;
  if (!bin.empty()) out += u32(static_cast<std::uint32_t>(bin.size())) + u32(0x004E4942) + bin;
  return out;
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ModelLoader, BadFilesGiveOneLogLineAndThePlainBox) {
  const std::string good = file_text(model_dir / "saloon.glb");
  // Half of this file must still be a meaningful truncation, and the size case below needs more
  // than its 1000-byte limit.
  ASSERT_GT(good.size(), 1000u);
  const std::string asset = R"("asset":{"version":"2.0"})";
  std::string deep(100, '[');
  deep += std::string(100, ']');
  struct Case {
    const char* name;
    std::string content;  // empty: no file at all
    const char* reason;
    ModelLimits limits = {};
  };
  std::vector<Case> cases = {
      {"missing", "", "cannot be read"},
      {"truncated", good.substr(0, good.size() / 2), "truncated"},
      {"not glTF", "solid cube\nendsolid cube\n" + std::string(40, ' '), "not a glTF binary"},
      {"version 1", [] {
         std::string s = glb(R"({"asset":{"version":"1.0"}})");
         // Byte 4 is the low byte of the container's version field, straight after the four-byte
         // identifier.
         s[4] = 1;
         return s;
       }(), "not glTF version 2"},
      {"broken JSON", glb("{\"asset\":"), "broken JSON"},
      {"deep JSON", glb("{" + asset + ",\"extras\":" + deep + "}"), "nested deeper than 32"},
      {"huge accessor count", glb("{" + asset + R"(,"accessors":[{"componentType":5126,"count":4000000000,"type":"VEC3"}]})"),
       "declares 4000000000 elements"},
      {"too many nodes", glb("{" + asset + ",\"nodes\":[" + [] {
         std::string n = "{}";
         // Makes 301 empty nodes, counting the one the string starts with.
         for (int i = 0; i < 300; ++i) n += ",{}";
         return n;
       }() + "]}"), "nodes or meshes"},
      {"outside data", glb("{" + asset + R"(,"buffers":[{"byteLength":12,"uri":"../../settings.sqlite3"}]})"),
       "outside the file"},
      {"no triangles", glb("{" + asset + R"(,"scenes":[{"nodes":[0]}],"scene":0,"nodes":[{"name":"empty"}]})"),
       "could not be read"},
      {"too large", good, "larger than", ModelLimits{.max_file_bytes = 1000}},
      {"too many vertices", good, "more than 30 vertices", ModelLimits{.max_vertices = 30}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = dir.path() / "model.glb";
    // The cases share one path, so the previous case's file must go before a case without content
    // can count as missing.
    fs::remove(path);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the load.
    if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
    // A fresh log for each case keeps the count of one line exact.
    EngineLog log(quiet);
    Model m = load_model(path, log, c.limits);
    EXPECT_TRUE(m.fallback);
    ASSERT_EQ(m.nodes.size(), 1u);
    // A box is 6 faces of 2 triangles with 3 vertices each, 36 in all.
    EXPECT_EQ(m.nodes[0].mesh.vertices.size(), 36u);
    ASSERT_EQ(log.line_count(), 1u);
    EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("drawn as a box"), std::string::npos);
  }
}

}  // namespace
}  // namespace bl
