// Followers move their body toward a point on the bus at 2 units a second; spinners turn their
// object every frame.
#include <gtest/gtest.h>

#include "driving/game_manager.h"
#include "platform/physics.h"
#include "support/test_app.h"
#include "world/followers.h"
#include "world/spinners.h"

namespace bl {
namespace {

// The speed of 2 units a second makes the longest step 2 * dt, so 0.02 s allows 0.04. A target
// 0.01 away lies inside that and is reached exactly. In the last case the distance is 5 and the
// step 0.1, which along (0.6, 0, 0.8) gives (0.06, 0, 0.08).
TEST(Followers, StepTowardTheTargetAtTwoUnitsASecondWithoutOvershoot) {
  struct Case {
    const char* what;
    Vec3 from, target;
    float dt;
    Vec3 expect;
  } const cases[] = {
      {"already there", {1, 0, 1}, {1, 0, 1}, 0.02f, {1, 0, 1}},
      {"0.01 away: there in one step", {0, 0, 0}, {0.01f, 0, 0}, 0.02f, {0.01f, 0, 0}},
      {"far: 0.04 a step of 0.02 s", {0, 0, 0}, {0, 0, 10}, 0.02f, {0, 0, 0.04f}},
      {"a longer step goes further", {0, 0, 0}, {3, 0, 4}, 0.05f, {0.06f, 0, 0.08f}},
  };
  for (const Case& c : cases) {
    const Vec3 got = follower_step(c.from, c.target, c.dt);
    // A NaN distance compares false and fails here, so the case with no distance to go also guards
    // against dividing by zero length.
    EXPECT_LT(glm::distance(got, c.expect), 1e-5f) << c.what;
  }
}

// A follower 10 units from its point on a standing bus reaches it in 5 s of physics steps.
TEST(Followers, TenUnitsAwayTakesFiveSeconds) {
  Moving* walker = nullptr;
  GameObject* bus = nullptr;
  test::TestApp app([&](Scene& s) {
    s.create("GameManager").add_component<GameManager>();
    bus = &s.create("Bus");
    s.create("Point0", bus).set_local_position({10, 0, 0});
    // The two points lie on different axes, so a follower heading for the wrong one fails its
    // check.
    s.create("Point1", bus).set_local_position({0, 0, -10});
    GameObject& w = s.create("Walker");
    auto& body = w.add_component<Rigidbody>();
    body.is_kinematic = true;
    body.use_gravity = false;
    w.add_component<BoxCollider>();
    walker = &w.add_component<Moving>();
    GameObject& w1 = s.create("Walker1");
    auto& body1 = w1.add_component<Rigidbody>();
    body1.is_kinematic = true;
    w1.add_component<BoxCollider>();
    w1.add_component<Moving1>();
  });
  // The lambda has to add a GameManager first, because instance is dereferenced here. The player
  // is set before any frame runs.
  GameManager::instance->player = bus;
  GameObject& w = walker->object();
  GameObject& w1 = *app.scene().find("Walker1");
  app.frames(150);  // 2.5 s: halfway
  EXPECT_NEAR(w.position().x, 5.0f, 0.05f);
  EXPECT_NEAR(w1.position().z, -5.0f, 0.05f);
  // 302 frames come to just over 5 s, enough to cover 10 units at 2 a second.
  app.frames(152);
  EXPECT_LT(glm::distance(w.position(), Vec3(10, 0, 0)), 1e-4f);
  EXPECT_LT(glm::distance(w1.position(), Vec3(0, 0, -10)), 1e-4f);
  // Another half second shows that the walker stays on its point instead of swinging past it.
  app.frames(30);
  EXPECT_LT(glm::distance(w.position(), Vec3(10, 0, 0)), 1e-4f);
}

// Signed turn in degrees, valid only for a rotation purely about x, where q.x is sin(angle / 2)
// and q.w is cos(angle / 2). For -15 degrees these are about -0.131 and 0.991, and doubling the
// arctangent gives -15 back.
float x_angle(const GameObject& o) {
  const Quat q = o.local_rotation();
  return glm::degrees(2.0f * std::atan2(q.x, q.w));
}

TEST(Spinners, RotaterTurnsPerFrameRotationsPerSecond) {
  for (float fps : {30.0f, 60.0f}) {
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    test::TestApp app([&](Scene& s) {
      a = &s.create("Rotater");
      a->add_component<Rotater>();
      b = &s.create("Rotations");
      b->add_component<Rotations>();
    });
    const Quat a0 = a->local_rotation();
    const Quat b0 = b->local_rotation();
    const int frames = static_cast<int>(fps / 6.0f);  // 1/6 s
    app.frames(frames, 1.0f / fps);
    // 3 degrees a frame, about -x: 15 degrees at 30 fps, 30 at 60 fps in 1/6 s.
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(a0) * a->local_rotation())), 3.0f * frames, 0.01f) << fps;
    // glm::angle gives only the size of a turn, so the direction needs this signed check.
    EXPECT_LT(x_angle(*a), 0.0f);
    // 5 degrees a second at either rate.
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(b0) * b->local_rotation())), 5.0f / 6.0f, 0.01f) << fps;
  }
}

TEST(Spinners, RotateobjectStartsAtARandomAngleThenTurnsAtItsSpeed) {
  GameObject* o = nullptr;
  test::TestApp app([&](Scene& s) {
    o = &s.create("Sign");
    o->add_component<Rotateobject>().speed = 90.0f;
  });
  // The first frame takes in the random start, and the turn is then measured from there, whatever
  // the angle was.
  app.frames(1);
  const Quat first = o->local_rotation();
  EXPECT_NEAR(glm::length(Vec3(first.x, first.z, 0)), 0.0f, 1e-5f);  // about y only
  app.frames(60);
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(first) * o->local_rotation())), 90.0f, 0.5f);
}

}  // namespace
}  // namespace bl
