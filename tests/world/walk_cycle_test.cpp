#include <gtest/gtest.h>

#include "platform/camera.h"
#include "support/test_app.h"
#include "world/walk_cycle.h"

namespace bl::test {
namespace {

TEST(WalkCycle, LegsSwingInStepWhileWalkingAndRestWhenStandingOrMoved) {
  TestApp app;
  GameObject& person = app.scene().create("Person");
  auto& mesh = person.add_component<MeshRenderer>();
  mesh.mesh = "person";
  auto& walk = person.add_component<WalkCycle>();
  auto leg_forward = [&] { return (mesh.pose("leg_left").rotation * Vec3(0, -1, 0)).z; };

  // Walking at 1.5 m/s along z: both signs of swing within a second, legs opposite each other.
  float most = 0, least = 0;
  for (int i = 0; i < 60; ++i) {
    person.set_position(person.position() + Vec3(0, 0, 1.5f / 60));
    app.frames(1);
    most = std::max(most, walk.swing());
    least = std::min(least, walk.swing());
    EXPECT_NEAR((mesh.pose("leg_right").rotation * Vec3(0, -1, 0)).z, -leg_forward(), 1e-4f);
  }
  EXPECT_GT(most, 20.0f);
  EXPECT_LT(least, -20.0f);
  if (walk.swing() > 1.0f) {
    EXPECT_GT(leg_forward(), 0.0f);  // positive swing: left leg forward
  }

  app.frames(60);  // standing
  EXPECT_EQ(walk.swing(), 0.0f);
  person.set_position(Vec3(50, 0, 50));  // put somewhere else: no step
  app.frames(1);
  EXPECT_EQ(walk.swing(), 0.0f);
}

}  // namespace
}  // namespace bl::test
