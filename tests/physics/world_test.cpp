// The Bullet world seen through scene objects: bodies, static geometry, triggers, events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contact_log.h"
#include "physics/bullet_world.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

GameObject& ground(Scene& s, Vec3 size = Vec3(200, 1, 200)) {
  GameObject& g = s.create("Ground");
  g.set_position(Vec3(0, -0.5f, 0));
  add_box(g, size);
  return g;
}

GameObject& crate(Scene& s, const std::string& name, Vec3 at, float mass = 10.0f) {
  GameObject& o = s.create(name);
  o.set_position(at);
  o.add_component<Rigidbody>().mass = mass;
  add_box(o, Vec3(1, 1, 1));
  return o;
}

TEST(PhysicsWorld, BodyFallsOntoStaticGroundAndItsPoseIsWrittenBack) {
  TestApp app;
  ground(app.scene());
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 5, 0));
  app.frames(120);
  EXPECT_NEAR(box.position().y, 0.5f, 0.05f);
  EXPECT_NEAR(box.position().x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(box.get_component<Rigidbody>()->velocity()), 0.05f);
}

TEST(PhysicsWorld, TeleportAndRequestsBeforeTheFirstStepAreKept) {
  TestApp app;
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0, 0));
  auto& rb = *box.get_component<Rigidbody>();
  rb.use_gravity = false;
  rb.set_velocity(Vec3(1, 0, 0));
  app.frames(30);  // 0.5 s: 25 steps at 1 m/s
  EXPECT_NEAR(box.position().x, 0.5f, 1e-3f);
  box.set_position(Vec3(10, 3, 0));
  app.frames(3);  // 2 or 3 steps
  EXPECT_NEAR(box.position().y, 3.0f, 1e-4f);
  EXPECT_GT(box.position().x, 10.0f) << "a teleport keeps the velocity";
  EXPECT_LT(box.position().x, 10.07f);
}

TEST(PhysicsWorld, FreezesAndKinematicMoves) {
  TestApp app;
  ground(app.scene());
  GameObject& frozen = crate(app.scene(), "Frozen", Vec3(0, 3, 0));
  frozen.get_component<Rigidbody>()->constraints = FreezePositionY | FreezeRotation;
  GameObject& mover = crate(app.scene(), "Mover", Vec3(5, 0.5f, 0));
  auto& k = *mover.get_component<Rigidbody>();
  k.is_kinematic = true;
  app.frames(30);
  EXPECT_FLOAT_EQ(frozen.position().y, 3.0f);
  EXPECT_EQ(mover.position(), Vec3(5, 0.5f, 0)) << "kinematic bodies do not fall";
  k.move_position(Vec3(5, 0.5f, 0.04f));
  app.frames(2);
  EXPECT_NEAR(mover.position().z, 0.04f, 1e-5f) << "a physics move lands on the object after the step";
  EXPECT_NEAR(k.velocity().z, 2.0f, 1e-3f) << "0.04 m in one 0.02 s step";
  app.frames(2);
  EXPECT_EQ(k.velocity(), Vec3(0, 0, 0)) << "standing again, it has no speed to hit with";
  k.set_velocity(Vec3(3, 0, 0));
  app.frames(2);
  EXPECT_EQ(k.velocity(), Vec3(0, 0, 0)) << "a speed set on a standing kinematic body is gone at the next step";
  EXPECT_EQ(mover.position(), Vec3(5, 0.5f, 0.04f));
}

// Drives its kinematic body forward at 8 m/s by physics moves, as traffic does.
class Mover : public Component {
  BL_COMPONENT(Mover)
 public:
  Rigidbody* body = nullptr;
  void fixed_update() override { body->move_position(object().position() + Vec3(0, 0, 8 * 0.02f)); }
};
BL_REFLECT(Mover) { (void)b; }

TEST(PhysicsWorld, DragSlowsAsVelocityOverOnePlusDragTimesTheStep) {
  TestApp app;
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0, 0));
  auto& rb = *box.get_component<Rigidbody>();
  rb.use_gravity = false;
  rb.drag = 10;
  rb.set_velocity(Vec3(10, 0, 0));
  app.frames(12);  // 10 steps of 0.02 s
  EXPECT_NEAR(rb.velocity().x, 10.0f / std::pow(1.2f, 10.0f), 0.01f);
}

TEST(PhysicsWorld, AKinematicBodyMovedIntoAnotherHitsAtItsOwnSpeed) {
  // It moves at once, or after two seconds standing: long enough to be filed with what never moves.
  for (int standing_frames : {0, 120}) {
    SCOPED_TRACE(standing_frames);
    std::vector<std::string> log;
    TestApp app;
    GameObject& car = crate(app.scene(), "Car", Vec3(0, 0, 0));
    auto& k = *car.get_component<Rigidbody>();
    k.is_kinematic = true;
    GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0, 5), 100);
    box.get_component<Rigidbody>()->use_gravity = false;
    auto& hit = box.add_component<ContactLog>(log, "crate");
    app.frames(standing_frames);
    EXPECT_EQ(hit.hits, 0);
    car.add_component<Mover>().body = &k;
    app.frames(45);
    ASSERT_EQ(hit.hits, 1);
    EXPECT_EQ(hit.last_hit.other, &car);
    EXPECT_NEAR(hit.last_hit.relative_speed, 8.0f, 0.1f);
    EXPECT_GT(box.get_component<Rigidbody>()->velocity().z, 1.0f) << "pushed along";
  }
}

// A moving kinematic body's bounds turn with it: a plank turned across its way sweeps a crate
// beside its centre line that it would pass lengthwise.
TEST(PhysicsWorld, ATurnedKinematicBodyMeetsWhatItsTurnedShapeReaches) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& plank = app.scene().create("Plank");
  plank.set_pose(Vec3(0, 0.5f, 0), euler_deg(0, 90, 0));
  add_box(plank, Vec3(0.5f, 1, 6));
  auto& k = plank.add_component<Rigidbody>();
  k.is_kinematic = true;
  GameObject& box = crate(app.scene(), "Crate", Vec3(2.5f, 0.5f, 4), 100);
  box.get_component<Rigidbody>()->use_gravity = false;
  auto& hit = box.add_component<ContactLog>(log, "crate");
  app.frames(2);
  plank.add_component<Mover>().body = &k;
  app.frames(45);
  ASSERT_EQ(hit.hits, 1);
  EXPECT_EQ(hit.last_hit.other, &plank);
}

// The step skips standing kinematic bodies by their place in Bullet's list of objects; a body
// that goes moves the last one into its place, and a new one takes the last place.
TEST(PhysicsWorld, ABodyInThePlaceAStandingBodyLeftIsStillStepped) {
  TestApp app;
  ground(app.scene());
  app.frames(1);
  std::vector<GameObject*> parked;
  for (int i = 0; i < 4; ++i) {
    parked.push_back(&crate(app.scene(), "Parked" + std::to_string(i), Vec3(10 + 3 * i, 0.5f, 0)));
    parked.back()->get_component<Rigidbody>()->is_kinematic = true;
  }
  app.frames(10);
  app.scene().destroy(*parked[0]);
  app.frames(2);
  GameObject& late = crate(app.scene(), "Late", Vec3(-10, 3, 0));
  app.frames(90);
  EXPECT_NEAR(late.position().y, 0.5f, 0.05f) << "it fell onto the ground";
}

// Kinematic bodies share the broadphase's tree with static geometry, which is never matched
// against itself: a kinematic car must still meet a body asleep in its way, and a trigger.
TEST(PhysicsWorld, AKinematicBodyMeetsASleepingBodyAndATriggerOnItsWay) {
  std::vector<std::string> log;
  TestApp app;
  ground(app.scene());
  GameObject& car = crate(app.scene(), "Car", Vec3(0, 0.6f, 0));
  auto& k = *car.get_component<Rigidbody>();
  k.is_kinematic = true;
  GameObject& zone = app.scene().create("Zone");
  zone.set_position(Vec3(0, 1, 3));
  add_box(zone, Vec3(2, 2, 1), true);
  zone.add_component<ContactLog>(log, "zone").record_stay = false;
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0.6f, 6), 100);
  auto& rb = *box.get_component<Rigidbody>();
  rb.use_gravity = false;
  auto& hit = box.add_component<ContactLog>(log, "crate");
  app.frames(2);
  rb.sleep();
  app.frames(120);  // long enough for both to be filed with what never moves
  ASSERT_TRUE(rb.is_sleeping());
  car.add_component<Mover>().body = &k;
  app.frames(60);
  EXPECT_EQ(std::count(log.begin(), log.end(), "zone.enter:Car"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "zone.exit:Car"), 1);
  ASSERT_EQ(hit.hits, 1);
  EXPECT_EQ(hit.last_hit.other, &car);
  EXPECT_GT(rb.velocity().z, 1.0f) << "woken and pushed along";
}

TEST(PhysicsWorld, TriggerEventsComeInOrderToBothSidesAndStayWhileTheBodySleeps) {
  std::vector<std::string> log;
  TestApp app;
  ground(app.scene());
  GameObject& zone = app.scene().create("Zone");
  zone.set_position(Vec3(0, 1, 10));
  add_box(zone, Vec3(4, 2, 4), true);
  zone.add_component<ContactLog>(log, "zone");
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0.6f, 0));  // just clear of the ground
  box.add_component<ContactLog>(log, "crate").record_stay = false;
  auto& rb = *box.get_component<Rigidbody>();
  rb.use_gravity = false;
  rb.set_velocity(Vec3(0, 0, 10));
  app.frames(54);  // 0.9 s: at 9 m, inside the zone from 7.5 m
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "zone.enter:Crate");
  EXPECT_EQ(log[1], "crate.enter:Zone");
  EXPECT_EQ(log[2], "zone.stay:Crate");
  rb.sleep();
  log.clear();
  app.frames(30);
  EXPECT_TRUE(rb.is_sleeping());
  EXPECT_EQ(rb.velocity(), Vec3(0, 0, 0));
  EXPECT_EQ(std::count(log.begin(), log.end(), "zone.stay:Crate"), 25) << "one stay per step";
  log.clear();
  rb.set_velocity(Vec3(0, 0, 10));
  app.frames(30);
  EXPECT_EQ(std::count(log.begin(), log.end(), "zone.exit:Crate"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "crate.exit:Zone"), 1);
  EXPECT_EQ(log.back(), "crate.exit:Zone");
}

TEST(PhysicsWorld, EventsSkipObjectsThatDoNotShowAndHiddenCollidersTakeNoPart) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& zone = app.scene().create("Zone");
  add_box(zone, Vec3(4, 4, 4), true);
  GameObject& watcher = app.scene().create("Watcher", &zone);
  watcher.add_component<ContactLog>(log, "watcher");  // not the trigger's object: gets nothing
  auto& zlog = zone.add_component<ContactLog>(log, "zone");
  zlog.record_stay = false;
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0, 0));
  box.get_component<Rigidbody>()->use_gravity = false;
  zlog.set_enabled(false);
  app.frames(3);
  EXPECT_TRUE(log.empty());
  zlog.set_enabled(true);
  box.hide();
  app.frames(3);
  box.show();
  app.frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"zone.enter:Crate"})) << "a body shown again enters anew";
}

TEST(PhysicsWorld, CollisionEnterCarriesContactsAndTheApproachSpeed) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& wall = app.scene().create("Wall");
  wall.set_position(Vec3(0, 0, 5));
  add_box(wall, Vec3(10, 10, 1));
  auto& wlog = wall.add_component<ContactLog>(log, "wall");
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0, 0));
  auto& blog = box.add_component<ContactLog>(log, "crate");
  auto& rb = *box.get_component<Rigidbody>();
  rb.use_gravity = false;
  rb.set_velocity(Vec3(0, 0, 6));
  app.frames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"wall.hit:Crate", "crate.hit:Wall"})) << "once, static side first";
  EXPECT_GE(blog.last_hit.contact_count, 1);
  EXPECT_NEAR(blog.last_hit.relative_speed, 6.0f, 0.05f);
  EXPECT_NEAR(wlog.last_hit.relative_speed, 6.0f, 0.05f);
  EXPECT_EQ(blog.last_hit.rigidbody, nullptr);
  EXPECT_EQ(wlog.last_hit.rigidbody, &rb);
  EXPECT_NEAR(blog.last_hit.normal.z, -1.0f, 1e-3f) << "normal points toward the receiver";
  EXPECT_LT(box.position().z, 4.5f) << "the wall stops the crate";
}

TEST(PhysicsWorld, LayersThatDoNotCollidePassThroughAlsoWhenSwitchedLater) {
  std::vector<std::string> log;
  TestApp app;
  ground(app.scene());
  GameObject& zone = app.scene().create("Zone");
  zone.set_position(Vec3(0, 1, 0));
  add_box(zone, Vec3(4, 2, 4), true);
  zone.add_component<ContactLog>(log, "zone").record_stay = false;
  GameObject& ghost = crate(app.scene(), "Ghost", Vec3(0, 5, 0));
  ghost.set_layer(5);
  app.frames(3);
  app->physics().set_layer_collision(0, 5, false);
  app.frames(90);
  EXPECT_LT(ghost.position().y, -1.0f);
  EXPECT_TRUE(log.empty()) << "the zone is on layer 0 too";
}

TEST(PhysicsWorld, ATriggerOutlivesItsBodysRigidbody) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& carrier = crate(app.scene(), "Carrier", Vec3(0, 0, 0));
  carrier.get_component<Rigidbody>()->use_gravity = false;
  GameObject& sensor = app.scene().create("Sensor", &carrier);
  sensor.set_local_position(Vec3(0, 0, 5));
  add_box(sensor, Vec3(2, 2, 2), true);
  sensor.add_component<ContactLog>(log, "sensor").record_stay = false;
  app.frames(3);
  carrier.get_component<Rigidbody>()->set_enabled(false);
  app.frames(3);  // the sensor is static now
  GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0, 5));
  box.get_component<Rigidbody>()->use_gravity = false;
  app.frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"sensor.enter:Crate"}));
}

TEST(PhysicsWorld, RaycastsSeeSolidsAndTriggersOnlyWhenAsked) {
  TestApp app;
  GameObject& g = ground(app.scene());
  GameObject& pad = app.scene().create("Pad");
  pad.set_position(Vec3(0, 0.5f, 0));
  auto& pad_box = add_box(pad, Vec3(2, 1, 2), true);
  app.frames(1);
  auto& world = app->physics();
  auto hit = world.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, g.get_component<Collider>());
  EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
  auto through = world.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 20, true);
  ASSERT_TRUE(through);
  EXPECT_EQ(through->collider, &pad_box);
  EXPECT_FALSE(world.raycast(Vec3(0, 5, 0), Vec3(0, 1, 0), 20));
}

TEST(PhysicsWorld, CompoundChildrenReportTheirOwnColliderToTheBodyAndThemselves) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& zone = app.scene().create("Zone");
  zone.set_position(Vec3(0, 0, 10));
  add_box(zone, Vec3(4, 4, 1), true);
  app.frames(1);  // the zone is there before the body
  GameObject& body = crate(app.scene(), "Body", Vec3(0, 0, 0), 100);
  body.add_component<ContactLog>(log, "body").record_stay = false;
  GameObject& nose = app.scene().create("Nose", &body);
  nose.set_local_position(Vec3(0, 0, 2));
  add_box(nose, Vec3(0.5f, 0.5f, 0.5f));
  nose.add_component<ContactLog>(log, "nose").record_stay = false;
  auto& rb = *body.get_component<Rigidbody>();
  rb.use_gravity = false;
  rb.set_velocity(Vec3(0, 0, 5));
  app.frames(125);  // the nose reaches the zone first, the body box 0.5 s later
  std::vector<std::string> expected{"nose.enter:Zone", "body.enter:Zone", "nose.exit:Zone",
                                    "body.exit:Zone", "body.enter:Zone"};  // then the body's own box
  log.resize(std::min(log.size(), expected.size()));
  EXPECT_EQ(log, expected);
  EXPECT_NEAR(nose.position().z - body.position().z, 2.0f, 1e-4f);
}

TEST(PhysicsWorld, InterpolatedBodiesShowTheirPoseBetweenSteps) {
  TestApp app;
  GameObject& smooth = crate(app.scene(), "Smooth", Vec3(0, 0, 0));
  GameObject& plain = crate(app.scene(), "Plain", Vec3(0, 0, 5));
  for (GameObject* o : {&smooth, &plain}) {
    auto& rb = *o->get_component<Rigidbody>();
    rb.use_gravity = false;
    rb.set_velocity(Vec3(1, 0, 0));
  }
  smooth.get_component<Rigidbody>()->interpolation = Interpolation::Interpolate;
  app.frames(3);
  for (int i = 0; i < 10; ++i) {
    app.frames(1);
    double t = app->clock().time();
    double steps = std::floor(t / 0.02 + 1e-6);
    EXPECT_NEAR(plain.position().x, steps * 0.02, 1e-4) << "at the latest step";
    EXPECT_NEAR(smooth.position().x, t - 0.02, 1e-4) << "one step behind, between the last two";
  }
}

TEST(PhysicsWorld, TheSameScriptGivesTheSameMotion) {
  auto run = [] {
    TestApp app;
    ground(app.scene());
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 6; ++i) boxes.push_back(&crate(app.scene(), "C", Vec3(0.3f * i, 1 + 1.1f * i, 0.2f * i)));
    app.frames(150);
    std::vector<float> out;
    for (auto* b : boxes) {
      out.push_back(b->position().x);
      out.push_back(b->position().y);
      out.push_back(b->rotation().w);
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}


// Pillars of different heights on a grid, deep enough a broadphase tree that a walk which
// skipped or misordered a branch would miss pillars: every ray and sphere sweep must find the
// nearest pillar a plain check of each one finds.
TEST(PhysicsWorld, RaysAndSphereSweepsAmongManyBoxesFindTheNearest) {
  TestApp app;
  struct Pillar {
    Vec3 centre, half;
    const Collider* collider;
  };
  std::vector<Pillar> pillars;
  for (int x = 0; x < 12; ++x)
    for (int z = 0; z < 12; ++z) {
      const Vec3 size(1.5f, 1.0f + 0.37f * static_cast<float>((x * 7 + z * 5) % 11), 1.5f);
      GameObject& o = app.scene().create("Pillar");
      o.set_position(Vec3(4.0f * x, size.y * 0.5f, 4.0f * z));
      pillars.push_back({o.position(), size * 0.5f, &add_box(o, size)});
    }
  app.frames(1);
  // The nearest entry of from + dir * t (t in 0..reach) into a pillar grown by `grow`.
  auto nearest = [&](Vec3 from, Vec3 dir, float reach, float grow) -> std::pair<const Collider*, float> {
    std::pair<const Collider*, float> best{nullptr, reach};
    for (const Pillar& p : pillars) {
      float enter = 0.0f, leave = reach;
      for (int a = 0; a < 3; ++a) {
        const float lo = p.centre[a] - p.half[a] - grow, hi = p.centre[a] + p.half[a] + grow;
        if (std::fabs(dir[a]) < 1e-6f) {
          if (from[a] < lo || from[a] > hi) enter = reach + 1.0f;
          continue;
        }
        float t1 = (lo - from[a]) / dir[a], t2 = (hi - from[a]) / dir[a];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
      }
      if (enter > 0.0f && enter <= leave && enter < best.second) best = {p.collider, enter};
    }
    return best;
  };
  auto& world = app->physics();
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    const float u = static_cast<float>(i % 20), v = static_cast<float>(i / 20);
    const Vec3 from(-3.0f + 2.6f * u, 6.0f + 0.5f * v, -3.0f + 5.1f * v);
    const Vec3 dir = glm::normalize(Vec3(0.9f - 0.07f * v, -0.35f - 0.05f * u, 0.45f + 0.03f * u));
    for (float grow : {0.0f, 0.4f}) {
      const auto want = nearest(from, dir, 60.0f, grow);
      const auto got = grow > 0.0f ? world.sphere_cast_static(from, dir, grow, 60.0f) : world.raycast(from, dir, 60.0f);
      ASSERT_EQ(got.has_value(), want.first != nullptr) << "ray " << i << " grown by " << grow;
      if (!got) continue;
      ++hits;
      EXPECT_EQ(got->collider, want.first) << "ray " << i << " grown by " << grow;
      EXPECT_NEAR(got->distance, want.second, 1e-3f) << "ray " << i << " grown by " << grow;
    }
  }
  EXPECT_GT(hits, 200) << "the rays are meant to cross the grid";
}

// Bodies come and go between steps among standing scenery: one added late still falls onto
// the ground and stops there, and one taken away leaves the others moving.
TEST(PhysicsWorld, BodiesAddedAndRemovedBetweenStepsTakePartLikeTheRest) {
  TestApp app;
  ground(app.scene());
  for (int i = 0; i < 20; ++i) {
    GameObject& post = app.scene().create("Post");
    post.set_position(Vec3(-40.0f + 4.0f * i, 1.0f, 30.0f));
    add_box(post, Vec3(0.5f, 2.0f, 0.5f));
  }
  GameObject& early = crate(app.scene(), "Early", Vec3(-5, 3, 0));
  app.frames(20);
  GameObject& late = crate(app.scene(), "Late", Vec3(5, 4, 0));
  app.frames(20);
  app.scene().destroy(early);
  app.frames(120);
  EXPECT_NEAR(late.position().y, 0.5f, 0.05f);
}

// What a standing collider became between steps is what the next step meets: a ray from above
// finds its new top, or passes it once it is a trigger.
TEST(PhysicsWorld, ACollidersChangeBetweenStepsReachesTheNextStep) {
  struct Case {
    const char* what;
    void (*change)(GameObject& holder, BoxCollider& block, BoxCollider& crate_box);
    float x;    // where the ray comes down
    float top;  // the height it hits
  };
  const Case cases[] = {
      {"unchanged", [](GameObject&, BoxCollider&, BoxCollider&) {}, 0, 2},
      {"moved", [](GameObject&, BoxCollider& b, BoxCollider&) { b.object().set_position(Vec3(10, 1, 0)); }, 10, 2},
      {"moved with its parent", [](GameObject& h, BoxCollider&, BoxCollider&) { h.set_position(Vec3(10, 0, 0)); },
       10, 2},
      {"resized", [](GameObject&, BoxCollider& b, BoxCollider&) { b.set_size(Vec3(2, 4, 2)); }, 0, 3},
      {"re-centred", [](GameObject&, BoxCollider& b, BoxCollider&) { b.set_center(Vec3(0, 1, 0)); }, 0, 3},
      {"scaled", [](GameObject&, BoxCollider& b, BoxCollider&) { b.object().set_local_scale(Vec3(1, 3, 1)); },
       0, 4},
      {"made a trigger", [](GameObject&, BoxCollider& b, BoxCollider&) { b.set_trigger(true); }, 0, 0},
      {"a body's box resized", [](GameObject&, BoxCollider&, BoxCollider& c) { c.set_size(Vec3(1, 1, 6)); },
       -30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app;
    ground(app.scene());
    GameObject& holder = app.scene().create("Holder");
    GameObject& block = app.scene().create("Block", &holder);
    block.set_position(Vec3(0, 1, 0));
    BoxCollider& block_box = add_box(block, Vec3(2, 2, 2));
    GameObject& crate_object = crate(app.scene(), "Crate", Vec3(-30, 0.5f, 2.5f));
    app.frames(10);
    c.change(holder, block_box, *crate_object.get_component<BoxCollider>());
    app.frames(3);
    auto hit = app->physics().raycast(Vec3(c.x, 10, 0), Vec3(0, -1, 0), 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, c.top, 0.02f);
  }
}

// A standing block or a resting crate put on a layer that does not meet the other's: the crate
// falls through at once, though neither moved.
TEST(PhysicsWorld, AnObjectPutOnAnotherLayerMeetsThatLayersColliders) {
  for (bool move_block : {true, false}) {
    SCOPED_TRACE(move_block ? "the block" : "the crate");
    TestApp app;
    app->physics().set_layer_collision(0, 5, false);
    GameObject& block = app.scene().create("Block");
    block.set_position(Vec3(0, -0.5f, 0));
    add_box(block, Vec3(10, 1, 10));
    GameObject& box = crate(app.scene(), "Crate", Vec3(0, 0.5f, 0));
    app.frames(30);
    EXPECT_NEAR(box.position().y, 0.5f, 0.05f) << "it stands on the block";
    (move_block ? block : box).set_layer(5);
    box.get_component<Rigidbody>()->wake_up();
    app.frames(60);
    EXPECT_LT(box.position().y, -1.0f);
  }
}

// Dynamic bodies that touch sleep and wake as one, apart from others, while kinematic bodies and
// scenery come and go around them and a body turns from kinematic to dynamic.
TEST(PhysicsWorld, TouchingBodiesSleepAndWakeTogetherAndApartFromTheRest) {
  TestApp app;
  ground(app.scene());
  std::vector<GameObject*> parked;
  for (int i = 0; i < 3; ++i) {
    parked.push_back(&crate(app.scene(), "Parked" + std::to_string(i), Vec3(-10 - 3 * i, 0.5f, 5)));
    parked.back()->get_component<Rigidbody>()->is_kinematic = true;
  }
  GameObject& bottom = crate(app.scene(), "Bottom", Vec3(0, 0.5f, 0));
  GameObject& top = crate(app.scene(), "Top", Vec3(0, 1.6f, 0));
  top.get_component<Rigidbody>()->is_kinematic = true;
  GameObject& loner = crate(app.scene(), "Loner", Vec3(8, 0.5f, 0));
  app.frames(10);
  app.scene().destroy(*parked[0]);
  top.get_component<Rigidbody>()->is_kinematic = false;
  GameObject& post = app.scene().create("Post");
  post.set_position(Vec3(20, 1, 0));
  add_box(post, Vec3(0.5f, 2, 0.5f));
  app.frames(300);
  auto sleeping = [](GameObject& o) { return o.get_component<Rigidbody>()->is_sleeping(); };
  ASSERT_NEAR(top.position().y, 1.5f, 0.05f) << "it fell onto the bottom crate";
  ASSERT_TRUE(sleeping(bottom) && sleeping(top) && sleeping(loner));
  bottom.get_component<Rigidbody>()->wake_up();
  app.frames(2);
  EXPECT_FALSE(sleeping(top)) << "woken with the crate it rests on";
  EXPECT_TRUE(sleeping(loner));
  app.frames(300);
  EXPECT_TRUE(sleeping(bottom) && sleeping(top));
}

// Drives its kinematic body at 5 m/s along its heading, turning by `turn` degrees a step.
class Driver : public Component {
  BL_COMPONENT(Driver)
 public:
  Rigidbody* body = nullptr;
  float heading = 30, turn = 0;
  void fixed_update() override {
    heading += turn;
    const float h = glm::radians(heading);
    body->move_position(object().position() + Vec3(std::sin(h), 0, std::cos(h)) * (5 * 0.02f));
    body->move_rotation(euler_deg(0, heading, 0));
  }
};
BL_REFLECT(Driver) { (void)b; }

// A kinematic body's velocities are those of its latest move, whether it keeps its heading for
// many steps, turns, or keeps the new heading again.
TEST(PhysicsWorld, AKinematicBodysVelocitiesFollowItsStraightRunsAndTurns) {
  TestApp app;
  GameObject& car = crate(app.scene(), "Car", Vec3(0, 0.5f, 0));
  auto& k = *car.get_component<Rigidbody>();
  k.is_kinematic = true;
  auto& driver = car.add_component<Driver>();
  driver.body = &k;
  struct Phase {
    float turn;  // degrees a step
    float turn_rate;  // radians per second about the vertical
  };
  for (Phase phase : {Phase{0, 0}, Phase{1, 0.8727f}, Phase{0, 0}, Phase{-2, -1.7453f}, Phase{0, 0}}) {
    SCOPED_TRACE(phase.turn);
    driver.turn = phase.turn;
    app.frames(20);
    const float h = glm::radians(driver.heading);
    EXPECT_NEAR(glm::length(k.velocity() - Vec3(std::sin(h), 0, std::cos(h)) * 5.0f), 0.0f, 0.01f);
    EXPECT_NEAR(k.angular_velocity().y, phase.turn_rate, 0.05f);
    EXPECT_NEAR(std::hypot(k.angular_velocity().x, k.angular_velocity().z), 0.0f, 0.05f);
    EXPECT_GT(std::fabs(glm::dot(car.rotation(), euler_deg(0, driver.heading, 0))), 0.99999f);
  }
}

// A teleport's rotation gives way to the next physics move's, also when that move asks for the
// very rotation the body had before: a long car teleported across its way is lengthwise again.
TEST(PhysicsWorld, AMoveAfterATeleportTurnsTheBodyBack) {
  TestApp app;
  GameObject& car = app.scene().create("Car");
  car.set_position(Vec3(0, 0.5f, 0));
  add_box(car, Vec3(1, 1, 6));
  auto& k = car.add_component<Rigidbody>();
  k.is_kinematic = true;
  auto& driver = car.add_component<Driver>();
  driver.body = &k;
  driver.heading = 0;
  app.frames(10);
  car.set_rotation(euler_deg(0, 90, 0));
  app.frames(3);
  EXPECT_GT(std::fabs(glm::dot(car.rotation(), identity_rotation())), 0.99999f);
  const Vec3 ahead = car.position() + Vec3(0, 5, 2.5f);
  auto hit = app->physics().raycast(ahead, Vec3(0, -1, 0), 10);
  ASSERT_TRUE(hit) << "the car's body lies lengthwise";
  EXPECT_EQ(&hit->collider->object(), &car);
}

// A raycast vehicle's wheels see ground put down under them while it stands: a box on four
// wheels, high enough that only the wheels can reach a slab, rises by the slab's thickness.
TEST(PhysicsWorld, VehicleWheelsFindASlabPutDownUnderThem) {
  TestApp app;
  ground(app.scene());
  GameObject& cart = crate(app.scene(), "Cart", Vec3(0, 1.2f, 0), 500.0f);
  auto& rb = *cart.get_component<Rigidbody>();
  std::vector<WheelMount> wheels;
  for (float x : {-0.9f, 0.9f})
    for (float z : {-1.5f, 1.5f}) wheels.push_back({Vec3(x, -0.5f, z), 0.35f, z > 0});
  auto link = app->physics().add_vehicle(rb, wheels, VehicleTuning{});
  app.frames(180);
  const float standing = cart.position().y;
  GameObject& slab = app.scene().create("Slab");
  slab.set_position(Vec3(0, 0.15f, 0));
  add_box(slab, Vec3(6, 0.3f, 8));
  rb.wake_up();
  app.frames(180);
  EXPECT_NEAR(cart.position().y - standing, 0.3f, 0.03f);
}

}  // namespace
}  // namespace bl::test
