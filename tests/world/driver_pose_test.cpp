// The driver's hands turn with the steering up to their limit and ease back when it is let go;
// the limbs follow their targets through the animation's IK goals.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input_feed.h"
#include "platform/vehicle.h"
#include "support/test_app.h"
#include "world/car_driver_handler.h"

namespace bl {
namespace {

struct DriverRig {
  CarDriverHandler* driver = nullptr;
  test::TestApp app;
  explicit DriverRig(bool with_bus = true)
      : app([this, with_bus](Scene& s) {
          GameObject& ground = s.create("Ground");
          ground.set_position({0, -0.5f, 0});
          ground.add_component<BoxCollider>().set_size({400, 1, 400});
          Template t{"Bus", [this, with_bus](GameObject& root) {
                       if (with_bus) equip_bus(root);
                       GameObject& figure = root.scene().create("Driver", &root);
                       figure.add_component<Animator>();
                       GameObject& hands = root.scene().create("hands", &figure);
                       driver = &figure.add_component<CarDriverHandler>();
                       driver->hands = &hands;
                       driver->IKPoints.RightHand = &root.scene().create("RightHand", &hands);
                       driver->IKPoints.LeftHand = &root.scene().create("LeftHand", &hands);
                       driver->IKPoints.LeftFoot = &root.scene().create("LeftFoot", &figure);
                       driver->IKPoints.LeftFoot->set_local_position({-0.1f, -0.9f, 0.5f});
                       driver->IkActive = true;
                     }};
          s.instantiate(t, {0, 0, 0}, identity_rotation());
        }) {}
  void steer(float s, int frames) {
    InputFeed(app->input()).set_drive({0, s, 0});
    app.frames(frames);
  }
  float z() const { return driver->hands->local_rotation().z; }
};

TEST(CarDriverHandler, HandsTurnWithTheSteeringUntilTheLimitThenHoldInEitherDirection) {
  DriverRig rig;
  ASSERT_NE(rig.driver->vehicle(), nullptr);
  rig.steer(1.0f, 1);
  // 100 degrees a second at full lock, negative for a positive input: 10 degrees at 60 fps in 0.1 s.
  rig.steer(1.0f, 5);
  EXPECT_NEAR(rig.driver->rotateAmount, -2.0f * 1.0f * 5.0f * (10.0f / 60.0f), 1e-4f);
  EXPECT_LT(rig.z(), 0.0f);
  // Turning stops once the z deviation reaches 0.2; the last turn may carry it a little past.
  rig.steer(1.0f, 120);
  const float held = rig.z();
  EXPECT_GE(std::fabs(held), 0.2f);
  EXPECT_LT(std::fabs(held), 0.2f + 0.02f);
  // Steering the other way beyond 0.2 does not turn it back either.
  rig.steer(-1.0f, 30);
  EXPECT_FLOAT_EQ(rig.z(), held);
  // Back within +-0.2 (exactly 0.2 counts as let go): it eases toward rest...
  rig.steer(0.2f, 10);
  EXPECT_LT(std::fabs(rig.z()), std::fabs(held));
  rig.steer(0.0f, 120);
  EXPECT_NEAR(rig.z(), 0.0f, 1e-3f);
  // ...and once below the limit it turns again.
  rig.steer(-0.5f, 6);
  EXPECT_GT(rig.z(), 0.0f);
}

TEST(CarDriverHandler, ResetPutsTheHandsAtRestAtOnce) {
  DriverRig rig;
  rig.steer(1.0f, 20);
  ASSERT_LT(rig.z(), 0.0f);
  rig.driver->FncResetHandsRot();
  EXPECT_FLOAT_EQ(rig.z(), 0.0f);
}

TEST(CarDriverHandler, LimbGoalsFollowTheirTargetsOrLetGo) {
  DriverRig rig;
  rig.app.frames(2);
  const Animator& a = *rig.driver->animator;
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
    EXPECT_FLOAT_EQ(a.goal(g).position_weight, 1.0f);
    EXPECT_FLOAT_EQ(a.goal(g).rotation_weight, 1.0f);
  }
  // The right foot has no target: its weights are 1 but no goal is set.
  EXPECT_FALSE(a.goal(AvatarIKGoal::RightFoot).placed);
  EXPECT_LT(glm::distance(a.goal(AvatarIKGoal::LeftFoot).position, rig.driver->IKPoints.LeftFoot->position()), 1e-5f);

  rig.driver->IkActive = false;
  rig.app.frames(1);
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
    EXPECT_FLOAT_EQ(a.goal(g).position_weight, 0.0f);
    EXPECT_FLOAT_EQ(a.goal(g).rotation_weight, 0.0f);
  }
  // A switched-off animation gets no IK pass at all.
  rig.driver->IkActive = true;
  rig.driver->animator->set_enabled(false);
  rig.app.frames(1);
  EXPECT_FLOAT_EQ(a.goal(AvatarIKGoal::RightHand).position_weight, 0.0f);
}

TEST(CarDriverHandler, WithoutAVehicleOnTheRootTheHandsNeverTurnButTheLimbsFollow) {
  DriverRig rig(false);
  EXPECT_EQ(rig.driver->vehicle(), nullptr);
  rig.steer(1.0f, 30);
  EXPECT_FLOAT_EQ(rig.z(), 0.0f);
  EXPECT_FLOAT_EQ(rig.driver->animator->goal(AvatarIKGoal::LeftHand).position_weight, 1.0f);
}

}  // namespace
}  // namespace bl
