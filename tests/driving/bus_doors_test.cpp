#include <gtest/gtest.h>

#include "driving/bus_doors.h"
#include "driving/bus_templates.h"
#include "physics/bullet_world.h"
#include "platform/camera.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Boarding shows child 2 of the bus: the doors open while it shows and are shut again within
// the 1.8 s before the bus may drive on.
TEST(BusDoors, OpenWhileBoardingAndShutSoonAfter) {
  TestApp app;
  GameObject& bus = app.scene().instantiate(bus_templates()[2], Vec3(0), identity_rotation());
  auto* doors = bus.get_component<BusDoors>();
  auto* mesh = bus.get_component<MeshRenderer>();
  ASSERT_TRUE(doors && mesh);
  app.frames(10);
  EXPECT_EQ(doors->openness(), 0.0f);
  EXPECT_EQ(mesh->pose("door_1").shift, Vec3(0.0f));

  bus.child(2)->show();
  app.frames(6);
  EXPECT_GT(doors->openness(), 0.0f);
  EXPECT_LT(doors->openness(), 1.0f);  // opening, not thrown open
  app.frames(60);
  EXPECT_EQ(doors->openness(), 1.0f);
  for (const char* door : {"door_0", "door_1", "door_2"}) {
    EXPECT_GT(mesh->pose(door).shift.x, 0.1f) << door;  // out of the body's side
    EXPECT_LT(mesh->pose(door).shift.z, -1.0f) << door;  // and slid back along it
  }

  bus.child(2)->hide();
  app.frames(48);  // 0.8 s
  EXPECT_EQ(doors->openness(), 0.0f);
  EXPECT_EQ(mesh->pose("door_0").shift, Vec3(0.0f));
}

}  // namespace
}  // namespace bl::test
