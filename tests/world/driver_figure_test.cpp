// The driver's limbs: the two-bone solver, and the bus's drawn arms and legs reaching the wheel
// and the pedals as they move.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "driving/bus_templates.h"
#include "engine/input_feed.h"
#include "physics/bullet_world.h"
#include "platform/camera.h"
#include "support/test_app.h"
#include "world/car_driver_handler.h"
#include "world/driver_figure.h"

namespace bl {
namespace {

TEST(TwoBoneJoint, KeepsBothBoneLengthsAndBendsTowardTheHint) {
  struct Case {
    const char* name;
    Vec3 goal;
    Vec3 bend;
    bool reachable;
  };
  const Vec3 root(0, 0, 0);
  const float upper = 0.3f, lower = 0.25f;
  const Case cases[] = {
      {"ahead, bending down", {0, 0, 0.4f}, {0, -1, 0}, true},
      {"down and out, bending out", {0.2f, -0.3f, 0.1f}, {1, 0, 0}, true},
      {"hint along the reach", {0, 0, 0.4f}, {0, 0, 1}, true},
      {"out of reach", {0, 0, 2.0f}, {0, -1, 0}, false},
      {"at the root", {0, 0, 0}, {0, -1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 joint = two_bone_joint(root, c.goal, upper, lower, c.bend);
    EXPECT_NEAR(glm::distance(root, joint), upper, 1e-3f);
    if (c.reachable) {
      EXPECT_NEAR(glm::distance(joint, c.goal), lower, 1e-3f);
      // The joint stands off the reach on the hint's side (or some side when the hint is along it).
      const Vec3 axis = glm::normalize(c.goal - root);
      const Vec3 off = joint - root - axis * glm::dot(joint - root, axis);
      EXPECT_GT(glm::length(off), 0.05f);
      const Vec3 hint = c.bend - axis * glm::dot(c.bend, axis);
      if (glm::length(hint) > 1e-3f) {
        EXPECT_GT(glm::dot(off, hint), 0.0f);
      }
    }
  }
  // Out of reach, the chain points straight at the goal.
  const Vec3 stretched = two_bone_joint(root, {0, 0, 2.0f}, upper, lower, {0, -1, 0});
  EXPECT_NEAR(stretched.z, upper, 1e-3f);
}

TEST(ArcBetween, TurnsOneDirectionOntoTheOther) {
  const Vec3 pairs[][2] = {{{0, -1, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}},
                           {{0, 1, 0}, {0.3f, 0.2f, -0.9f}}};
  for (const auto& p : pairs) {
    const Vec3 turned = arc_between(p[0], p[1]) * glm::normalize(p[0]);
    EXPECT_NEAR(glm::distance(turned, glm::normalize(p[1])), 0.0f, 1e-4f);
  }
}

// Where the posed lower bone of a limb ends, in the bus's frame: the renderer turns a part about
// its resting pivot, then shifts it.
Vec3 drawn_end(const MeshRenderer& mesh, const FigureLimb& limb, Vec3 driver_at) {
  const Vec3 root = driver_at + limb.root;
  const Vec3 rest_joint = root + limb.upper_rest * limb.upper_length;
  const NodePose* upper = mesh.find_pose(limb.upper_node);
  const NodePose* lower = mesh.find_pose(limb.lower_node);
  EXPECT_TRUE(upper && lower);
  // The upper bone, turned, ends where the lower one now starts.
  const Vec3 elbow = root + upper->rotation * (limb.upper_rest * limb.upper_length);
  EXPECT_NEAR(glm::distance(elbow, rest_joint + lower->shift), 0.0f, 1e-3f);
  return rest_joint + lower->shift + lower->rotation * (limb.lower_rest * limb.lower_length);
}

TEST(DriverFigure, TheBussDrawnHandsAndFeetFollowTheirGoalsAsTheWheelTurns) {
  test::TestApp app([](Scene& s) {
    GameObject& ground = s.create("Ground");
    ground.set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>().set_size({400, 1, 400});
  });
  GameObject& bus = app.scene().instantiate(bus_templates()[0], Vec3(0), euler_deg(0, 40, 0));
  GameObject* driver = app.scene().find("Driver");
  ASSERT_NE(driver, nullptr);
  auto* handler = driver->get_component<CarDriverHandler>();
  auto* mesh = bus.get_component<MeshRenderer>();
  ASSERT_TRUE(handler && mesh);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const Mat4 to_bus = glm::inverse(bus.world_matrix());
    GameObject* goals[] = {handler->IKPoints.RightHand, handler->IKPoints.LeftHand, handler->IKPoints.RightFoot,
                           handler->IKPoints.LeftFoot};
    for (int i = 0; i < 4; ++i) {
      const Vec3 goal = Vec3(to_bus * Vec4(goals[i]->position(), 1.0f));
      const Vec3 end = drawn_end(*mesh, driver_limbs()[static_cast<std::size_t>(i)], driver->local_position());
      EXPECT_NEAR(glm::distance(end, goal), 0.0f, 0.01f) << driver_limbs()[static_cast<std::size_t>(i)].lower_node;
    }
  };
  app.frames(3);
  check("at rest");
  const Vec3 right_hand = handler->IKPoints.RightHand->position();
  InputFeed(app->input()).set_drive({0, 1, 0});
  app.frames(20);
  ASSERT_GT(glm::distance(handler->IKPoints.RightHand->position(), right_hand), 0.03f);
  check("steering");
  // Standing again with the wheel held, then set down elsewhere: the figure is posed anew
  // only when the bus or a goal moved, and then follows it.
  InputFeed(app->input()).set_drive({0, 0, 1});
  app.frames(5);
  check("standing");
  bus.set_pose({30, 0, -20}, euler_deg(0, -70, 0));
  app.frames(2);
  check("moved");
}

}  // namespace
}  // namespace bl
