// Per-layer drawing distances set once when the camera's object is made.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/log.h"
#include "support/test_app.h"
#include "world/limit_render_distance.h"

namespace bl {
namespace {

// Differs from 0, from 200 and from the listed distances, so a camera left untouched can be told
// from one whose distances were written.
constexpr float before = 55.0f;  // what the camera had

struct Rig {
  Camera* camera = nullptr;  // before the app: the app's scene fills it in
  test::TestApp app;
  // The lambda captures the parameters by reference and moves the list out, so it has to run while
  // the app is being constructed.
  explicit Rig(std::vector<LayerRenderLimitData> list, bool with_camera = true)
      : app([&](Scene& s) {
          GameObject& o = s.create("mainCamera");
          if (with_camera) {
            camera = &o.add_component<Camera>();
            std::array<float, layer_count> d;
            d.fill(before);
            camera->set_layer_cull_distances(d);
          }
          // The list is filled in after the component is added, so it takes effect only because
          // the component reads it later than that.
          o.add_component<LimitRenderDistance>().RenderLimitData = std::move(list);
        }) {}
  // Needs a rig built with a camera; otherwise the pointer is still null.
  float at(std::string_view layer) const { return camera->layer_cull_distances()[layer_from_name(layer)]; }
};

TEST(LimitRenderDistance, ListedLayersGetTheirDistanceAndEveryOtherLayerTheFarDistance) {
  struct Case {
    const char* what;
    std::vector<LayerRenderLimitData> list;
    float props, traffic, buildings;
  };
  // Expected 0 stands for the far distance and shows the initial 55 was overwritten. With Props
  // listed as 120 and then 80, 80 remains; Buildings without a number gets the entry's default,
  // 200.
  const Case cases[] = {
      {"empty list", {}, 0, 0, 0},
      {"two layers", {{"Props", 120}, {"Traffic", 250}}, 120, 250, 0},
      {"a repeated layer: the later entry wins", {{"Props", 120}, {"Traffic", 250}, {"Props", 80}}, 80, 250, 0},
      {"distance 0: none of its own", {{"Buildings", 0}}, 0, 0, 0},
      {"an entry made without a distance", {{"Buildings"}}, 0, 0, 200},
  };
  for (const Case& c : cases) {
    Rig rig(c.list);
    EXPECT_FLOAT_EQ(rig.at("Props"), c.props) << c.what;
    EXPECT_FLOAT_EQ(rig.at("Traffic"), c.traffic) << c.what;
    EXPECT_FLOAT_EQ(rig.at("Buildings"), c.buildings) << c.what;
    EXPECT_FLOAT_EQ(rig.at("Default"), 0.0f) << c.what;
    EXPECT_FLOAT_EQ(rig.camera->layer_cull_distances()[31], 0.0f) << c.what;
  }
}

// Props is valid and comes before the unknown name, yet stays at 55: one bad entry rejects the
// whole list, not just itself.
TEST(LimitRenderDistance, AnUnknownLayerNameLeavesTheCameraAsItWas) {
  Rig rig({{"Props", 120}, {"Clouds", 300}});
  EXPECT_FLOAT_EQ(rig.at("Props"), before);
  EXPECT_FLOAT_EQ(rig.at("Default"), before);
  EXPECT_EQ(rig.app->log().lines().back(), "LimitRenderDistance: no layer named \"Clouds\" on mainCamera");
}

TEST(LimitRenderDistance, WithoutACameraItOnlySaysSo) {
  Rig rig({{"Props", 120}}, false);
  EXPECT_EQ(rig.app->log().lines().back(), "LimitRenderDistance was not attached to a camera!");
  auto* limit = rig.app.scene().find("mainCamera")->get_component<LimitRenderDistance>();
  EXPECT_EQ(limit->SelfCamera, nullptr);
}

// Were the list read again in either frame, Props would drop to 10.
TEST(LimitRenderDistance, LaterChangesToTheListHaveNoEffect) {
  Rig rig({{"Props", 120}});
  auto* limit = rig.app.scene().find("mainCamera")->get_component<LimitRenderDistance>();
  limit->RenderLimitData = {{"Props", 10}};
  rig.app.frames(2);
  EXPECT_FLOAT_EQ(rig.at("Props"), 120.0f);
}

}  // namespace
}  // namespace bl
