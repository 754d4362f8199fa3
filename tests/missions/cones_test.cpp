// Cones on the levels: a bus that clips one knocks it aside and drives on, the hit counts as
// damage, and the autopilot's route passes every cone with room to spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/physics.h"
#include "scenes/level_file.h"
#include "scenes/mission_environment.h"
#include "support/test_app.h"
#include "world/unfreeze.h"

namespace bl {
namespace {

struct HitLog : Component {
  BL_COMPONENT(HitLog)
  int damaging = 0;
  void on_collision_enter(const Collision& c) override { damaging += c.other && c.other->has_tag("hits"); }
};
BL_REFLECT(HitLog) { (void)b; }

std::vector<GameObject*> cones_of(GameObject& env) {
  std::vector<GameObject*> out;
  if (GameObject* group = env.find_descendant("Cones"))
    for (GameObject* c : group->children()) out.push_back(c);
  return out;
}

// Flat distance from p to the segment a-b.
float to_segment(Vec3 p, Vec3 a, Vec3 b) {
  Vec2 q(p.x, p.z), u(a.x, a.z), v(b.x, b.z);
  Vec2 d = v - u;
  float t = glm::dot(d, d) > 0 ? std::clamp(glm::dot(q - u, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
  return glm::length(q - (u + d * t));
}

TEST(Cones, ABusThatClipsOneKnocksItAsideAndDrivesOn) {
  test::TestApp app;
  GameObject* env = build_mission_environment(app.scene(), 8);
  ASSERT_NE(env, nullptr);
  GameObject* cone = env->find_descendant("Cone2");
  ASSERT_NE(cone, nullptr);
  const Vec3 cone_at = cone->position();

  GameObject& ground = app.scene().create("Ground");
  ground.set_position({cone_at.x, -0.5f, cone_at.z});
  ground.add_component<BoxCollider>().set_size({200, 1, 200});

  // A 12 t bus heading south at 28 km/h, its left side 0.6 m over the cone; it floats just
  // above the road so nothing but the cone slows it.
  GameObject& bus = app.scene().create("Bus");
  bus.set_tag("Player");
  bus.set_position({cone_at.x - 0.65f, 1.8f, cone_at.z + 20});
  bus.set_rotation(euler_deg(0, 180, 0));
  bus.add_component<BoxCollider>().set_size({2.5f, 3, 12});
  auto& body = bus.add_component<Rigidbody>();
  body.mass = 12000;
  body.use_gravity = false;
  auto& log = bus.add_component<HitLog>();
  app.frames(1);
  body.set_velocity({0, 0, -28 / 3.6f});
  app.frames(300);  // 5 s: 39 m at full speed

  EXPECT_GE(log.damaging, 1);
  EXPECT_GT(-body.velocity().z * 3.6f, 25.0f) << "the bus stopped at the cone";
  EXPECT_LT(bus.position().z, cone_at.z - 10) << "the bus is held at the cone";
  EXPECT_GT(glm::distance(cone->position(), cone_at), 1.0f) << "the cone was not knocked away";
}

TEST(Cones, EveryConeIsALightPropClearOfTheAutopilotsRoute) {
  // Half the bus's width, half a cone's, and a little room.
  constexpr float clear = 1.25f + 0.25f + 0.3f;
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    test::TestApp app;
    LevelFile file = *load_level_file(level_path(level), app->log());
    GameObject* env = build_mission_environment(app.scene(), level, file);
    ASSERT_NE(env, nullptr);
    auto cones = cones_of(*env);
    EXPECT_FALSE(cones.empty());
    std::vector<Vec3> path{file.start_position};
    for (const auto& p : file.autopilot) path.push_back(p.position);
    for (GameObject* cone : cones) {
      EXPECT_EQ(cone->tag(), "hits");
      auto* rb = cone->get_component<Rigidbody>();
      ASSERT_NE(rb, nullptr) << cone->name() << " is not a body that can be knocked away";
      EXPECT_LE(rb->mass, 10.0f) << cone->name();
      EXPECT_NE(cone->get_component<UnfreezeOnCollision>(), nullptr) << cone->name();
      float nearest = 1e9f;
      for (std::size_t i = 1; i < path.size(); ++i)
        nearest = std::min(nearest, to_segment(cone->position(), path[i - 1], path[i]));
      EXPECT_GT(nearest, clear) << cone->name() << " stands in the autopilot's way";
    }
  }
}

}  // namespace
}  // namespace bl
