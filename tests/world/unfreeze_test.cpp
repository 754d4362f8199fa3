// Frozen props: cheap until the bus hits them, loose after, back at their spawn pose when
// switched off and on; the manager lists them and hides or shows them all.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/physics.h"
#include "support/test_app.h"
#include "world/unfreeze.h"

namespace bl {
namespace {

// The scene lambda fills the four pointers while app is being constructed. They must stay declared
// above app: members are initialised in declaration order, so below it their nullptr defaults
// would wipe out what the lambda stored.
struct PropRig {
  UnfreezeOnCollision* crate = nullptr;
  UnfreezeOnCollision* barrel = nullptr;
  Collider* bus = nullptr;
  Collider* car = nullptr;
  test::TestApp app;

  static UnfreezeOnCollision& prop(Scene& s, const char* name, GameObject& parent, Vec3 at) {
    GameObject& o = s.create(name, &parent);
    o.set_position(at);
    // The 30 degree turn gives a prop a spawn rotation that differs from identity, so a reset to
    // no rotation at all would show up in the test.
    o.set_rotation(euler_deg(0, 30, 0));
    o.add_component<Rigidbody>().mass = 40;
    o.add_component<BoxCollider>();
    o.add_component<MeshRenderer>();
    return o.add_component<UnfreezeOnCollision>();
  }
  // Bus and car are built alike apart from name, tag and place, so a prop that reacts to one and
  // not the other can't be going by shape.
  static Collider& hitter(Scene& s, const char* name, const char* tag, Vec3 at) {
    GameObject& o = s.create(name);
    o.set_tag(tag);
    o.set_position(at);
    return o.add_component<BoxCollider>();
  }

  PropRig()
      : app([this](Scene& s) {
          GameObject& ground = s.create("Ground");
          // The box is 1 high and centred at -0.5, which puts the ground's top at y = 0 and leaves
          // a prop at y = 3 room to fall.
          ground.set_position({0, -0.5f, 0});
          ground.add_component<BoxCollider>().set_size({200, 1, 200});
          GameObject& props = s.create("Props");
          props.add_component<UnfreezeManager>();
          crate = &prop(s, "Crate", props, {0, 3, 0});
          barrel = &prop(s, "Barrel", props, {10, 3, 0});
          bus = &hitter(s, "Bus", "Player", {-20, 0.5f, 0});
          car = &hitter(s, "Car", "Untagged", {20, 0.5f, 0});
        }) {}
  // Reports the contact straight to physics, so neither vehicle has to move from its place 20
  // units out. The prop reacts within the call: tests read its state right after, with no frame
  // between.
  void hit(Collider& by, UnfreezeOnCollision& p) { app->physics().report_collision(by, *p.SelfCollider, 1, 10.0f); }
};

// Pass asleep as false when a prop must be frozen but may be awake. A failed ASSERT_NE leaves only
// this helper, and the calling test carries on.
void expect_frozen(const UnfreezeOnCollision& p, const char* when, bool asleep = true) {
  ASSERT_NE(p.SelfRigidbody, nullptr);
  EXPECT_FALSE(p.HasTriggered) << when;
  EXPECT_EQ(p.SelfRigidbody->constraints, FreezeAll) << when;
  EXPECT_FALSE(p.SelfRigidbody->use_gravity) << when;
  if (asleep) {
    EXPECT_TRUE(p.SelfRigidbody->is_sleeping()) << when;
  }
}

TEST(UnfreezeOnCollision, StaysFrozenAndAsleepUntilTheBusHitsIt) {
  PropRig rig;
  rig.app.frames(30);
  expect_frozen(*rig.crate, "untouched");
  EXPECT_EQ(rig.crate->SelfRigidbody->solver_iterations, 1);
  EXPECT_EQ(rig.crate->SelfRigidbody->solver_velocity_iterations, 1);
  // Frozen in the air: no gravity pulls it down.
  EXPECT_NEAR(rig.crate->object().position().y, 3.0f, 1e-4f);

  // The car has to come before the bus, since the bus's hit loosens the crate for the rest of the
  // test.
  rig.hit(*rig.car, *rig.crate);
  rig.app.frames(30);
  expect_frozen(*rig.crate, "hit by something that is not the bus");

  rig.hit(*rig.bus, *rig.crate);
  EXPECT_TRUE(rig.crate->HasTriggered);
  EXPECT_EQ(rig.crate->SelfRigidbody->constraints, FreezeNone);
  EXPECT_EQ(rig.crate->SelfRigidbody->interpolation, Interpolation::Interpolate);
  EXPECT_TRUE(rig.crate->SelfRigidbody->use_gravity);
  // 90 frames are 1.5 s, time enough for a drop from y = 3 to below 1.
  rig.app.frames(90);
  EXPECT_LT(rig.crate->object().position().y, 1.0f);  // it fell
  expect_frozen(*rig.barrel, "the other prop");
}

TEST(UnfreezeOnCollision, SwitchedOffAndOnALooseOneGoesBackAndAnUntouchedOneStays) {
  PropRig rig;
  rig.app.frames(2);
  // Only the crate is hit; the barrel goes through the same hide and show as the untouched
  // counterpart.
  rig.hit(*rig.bus, *rig.crate);
  rig.app.frames(90);
  const Quat spawn_rotation = euler_deg(0, 30, 0);
  rig.crate->object().hide();
  rig.barrel->object().hide();
  rig.app.frames(1);
  rig.crate->object().show();
  rig.barrel->object().show();
  rig.app.frames(30);
  expect_frozen(*rig.crate, "loose, switched off and on");
  EXPECT_LT(glm::distance(rig.crate->object().position(), Vec3(0, 3, 0)), 1e-3f);
  // q and -q are the same rotation, hence the absolute value. A dot product above 0.9999 means the
  // two differ by less than about 1.6 degrees.
  EXPECT_GT(std::fabs(glm::dot(rig.crate->object().rotation(), spawn_rotation)), 0.9999f);
  // Left alone: still frozen where it was (the prop does not put it back to sleep).
  expect_frozen(*rig.barrel, "untouched, switched off and on", false);
  EXPECT_LT(glm::distance(rig.barrel->object().position(), Vec3(10, 3, 0)), 1e-3f);
}

TEST(UnfreezeOnCollision, OffScreenAnUntouchedPropCostsNothing) {
  PropRig rig;
  rig.app.frames(1);
  UnfreezeOnCollision& p = *rig.crate;
  // The visibility callbacks are called by hand, so the result doesn't depend on where a camera
  // looks.
  p.on_became_invisible();
  EXPECT_TRUE(p.SelfRigidbody->is_kinematic);
  EXPECT_FALSE(p.SelfRigidbody->detect_collisions);
  EXPECT_FALSE(p.SelfCollider->enabled());
  p.on_became_visible();
  EXPECT_FALSE(p.SelfRigidbody->is_kinematic);
  EXPECT_TRUE(p.SelfRigidbody->detect_collisions);
  EXPECT_TRUE(p.SelfCollider->enabled());
  // A loose prop only switches its interpolation.
  rig.hit(*rig.bus, p);
  p.on_became_invisible();
  EXPECT_EQ(p.SelfRigidbody->interpolation, Interpolation::None);
  // A loose prop must not turn kinematic off screen, or it would stop falling wherever it left the
  // view.
  EXPECT_FALSE(p.SelfRigidbody->is_kinematic);
  p.on_became_visible();
  EXPECT_EQ(p.SelfRigidbody->interpolation, Interpolation::Interpolate);
}

TEST(UnfreezeManager, ListsItsActivePropsAndHidesOrShowsThemAll) {
  PropRig rig;
  rig.app.frames(1);
  auto* manager = rig.app.scene().find("Props")->get_component<UnfreezeManager>();
  EXPECT_EQ(UnfreezeManager::Instance.get(), manager);
  // Hiding works from the list that PopulateList builds, so before the first call the renderers
  // stay as they are.
  manager->HideAllPhysicalObjects();  // no list yet: nothing
  EXPECT_TRUE(rig.crate->SelfRenderer->enabled());

  rig.barrel->object().hide();
  manager->PopulateList();
  // An ASSERT, because the next line indexes the list and must not run if it is empty.
  ASSERT_EQ(manager->UnfreezeRigidbodies.size(), 1u);
  EXPECT_EQ(manager->UnfreezeRigidbodies[0], rig.crate);
  rig.barrel->object().show();
  manager->PopulateList();
  // Two and not three: filling the list again starts it afresh, so the crate isn't entered twice.
  ASSERT_EQ(manager->UnfreezeRigidbodies.size(), 2u);
  manager->HideAllPhysicalObjects();
  EXPECT_FALSE(rig.crate->SelfRenderer->enabled());
  EXPECT_FALSE(rig.barrel->SelfRenderer->enabled());
  EXPECT_TRUE(rig.crate->object().showing());  // only the renderer goes
  manager->ShowAllPhysicalObjects();
  EXPECT_TRUE(rig.barrel->SelfRenderer->enabled());
}

}  // namespace
}  // namespace bl
