// The kept spheres' gathering gives the draw list the plain gathering gives, frame after frame,
// while objects move into view, change layer, hide, show and go.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/scene_runtime.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "render/draw_list.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

constexpr int far_layer = 5;  // drawn only within 40 m

// A grid of boxes round a camera at the origin looking along +z; a few have a parent that
// carries them.
struct City {
  Camera* camera = nullptr;
  GameObject* behind = nullptr;   // out of view behind the camera
  GameObject* carrier = nullptr;  // parent of a box out of view, behind the camera
  GameObject* distant = nullptr;  // ahead, 80 m out, on the short-distance layer
  GameObject* ahead = nullptr;    // in view

  void build(Scene& s) {
    for (int x = -6; x <= 6; ++x)
      for (int z = -6; z <= 6; ++z) {
        GameObject& o = s.create("Box");
        o.set_position(Vec3(x * 15.0f, 0, z * 15.0f));
        auto& m = o.add_component<MeshRenderer>();
        m.size = Vec3(4, 4 + static_cast<float>((x + z + 12) % 5), 4);
        m.color = {0.1f * static_cast<float>(x + 7), 0.5f, 0.05f * static_cast<float>(z + 7), 1};
        if (x == 0 && z == -4) behind = &o;
        if (x == 0 && z == 3) ahead = &o;
        if (x == 1 && z == 6) {
          o.set_layer(far_layer);
          o.set_position(Vec3(0, 0, 80));
          distant = &o;
        }
      }
    carrier = &s.create("Carrier");
    carrier->set_position(Vec3(0, 0, -40));
    GameObject& carried = s.create("Carried", carrier);
    carried.set_local_position(Vec3(0, 2, 0));
    carried.add_component<MeshRenderer>().color = {1, 0, 0, 1};
    GameObject& eye = s.create("Main Camera");
    eye.set_position(Vec3(0, 5, 0));
    camera = &eye.add_component<Camera>();
    camera->far_clip = 200;
    std::array<float, layer_count> limits{};
    limits[far_layer] = 40;
    camera->set_layer_cull_distances(limits);
    // A map's camera looking straight down on the boxes round the origin.
    GameObject& above = s.create("Map Camera");
    above.set_pose(Vec3(0, 120, 0), euler_deg(90, 0, 0));
    map_camera = &above.add_component<Camera>();
    map_camera->is_main = false;
    map_camera->field_of_view = 25;
    map_camera->far_clip = 300;
  }
  Camera* map_camera = nullptr;
};

void expect_same(const DrawList& kept, const DrawList& plain) {
  ASSERT_EQ(kept.instance_count(), plain.instance_count());
  ASSERT_GE(plain.batches().size(), 1u);
  const auto& a = kept.batches()[0].opaque;
  const auto& b = plain.batches()[0].opaque;
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].model, b[i].model) << "instance " << i;
    EXPECT_EQ(a[i].color, b[i].color) << "instance " << i;
  }
}

class DrawCullTest : public ::testing::Test {
 protected:
  City city;
  TestApp app{[this](Scene& s) { city.build(s); }};
  ModelShape shape{{{0, "box", {0, 0, 0}}}};
  MeshLookup lookup = [this](std::string_view) { return &shape; };
  DrawCull cull;
  std::uint64_t version = ~std::uint64_t{0};
  std::vector<std::uint32_t> moved;

  // One frame's gathering both ways; gives the number of instances drawn.
  std::size_t compare() {
    SceneRuntime& runtime = app->scene_runtime();
    const auto& meshes = runtime.showing_meshes();
    runtime.take_moved_meshes(moved);
    cull.update(meshes, std::exchange(version, runtime.showing_meshes_version()) != version, moved);
    const CameraView view = camera_view(*city.camera, 16.0f / 9.0f);
    DrawList kept, plain;
    cull.collect(*city.camera, view, lookup, kept);
    collect_draws(meshes, *city.camera, view, lookup, plain);
    expect_same(kept, plain);
    // The main view and the map's gathered in one walk, each as if gathered alone.
    const CameraView map_view = camera_view(*city.map_camera, 1.0f);
    DrawList both_main, both_map, plain_map;
    cull.collect({CullView{city.camera, &view, &both_main}, CullView{city.map_camera, &map_view, &both_map}}, lookup);
    collect_draws(meshes, *city.map_camera, map_view, lookup, plain_map);
    expect_same(both_main, plain);
    expect_same(both_map, plain_map);
    EXPECT_GT(plain_map.instance_count(), 0u);
    EXPECT_LT(plain_map.instance_count(), meshes.size());
    return plain.instance_count();
  }
};

TEST_F(DrawCullTest, KeepsTheGatheringsDrawListThroughMovesLayersHidingAndDestroying) {
  app.frames(1);
  const std::size_t city_view = compare();
  EXPECT_GT(city_view, 10u);

  // Moved into view: its own move, and a parent's carrying a child.
  city.behind->set_position(Vec3(3, 0, 20));
  city.carrier->set_position(Vec3(-3, 0, 30));
  app.frames(1);
  EXPECT_EQ(compare(), city_view + 2);

  // From the short-distance layer to one drawn as far as the camera sees.
  city.distant->set_layer(0);
  app.frames(1);
  EXPECT_EQ(compare(), city_view + 3);

  // Hidden, then shown again after a move into view while hidden.
  city.ahead->hide();
  app.frames(1);
  EXPECT_EQ(compare(), city_view + 2);
  city.ahead->set_position(Vec3(-6, 0, 25));
  city.ahead->show();
  app.frames(1);
  EXPECT_EQ(compare(), city_view + 3);

  // Destroyed (and freed at the frame's end), then one more move of what is left.
  app->scenes().current().destroy(*city.carrier);
  app.frames(1);
  city.behind->set_position(Vec3(0, 0, -60));
  app.frames(1);
  EXPECT_EQ(compare(), city_view + 1);
}

// A kept sphere that the view test lets through is tested again as it is now: a mesh disabled
// or made invisible since its object last moved is not drawn.
TEST_F(DrawCullTest, TestsAPassingMeshAgainAsItIsNow) {
  app.frames(1);
  const std::size_t city_view = compare();
  city.ahead->get_component<MeshRenderer>()->set_enabled(false);
  EXPECT_EQ(compare(), city_view - 1);
  city.ahead->get_component<MeshRenderer>()->set_enabled(true);
  city.ahead->get_component<MeshRenderer>()->color.a = 0.0f;
  EXPECT_EQ(compare(), city_view - 1);
}

}  // namespace
}  // namespace bl::test
