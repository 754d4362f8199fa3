// Zones and crashes as the game's hooks see them.
#include <gtest/gtest.h>

#include "bus_rig.h"

namespace bl::test {
namespace {

// Builds a trigger box with a tag, the kind of object the controller reports through its zone
// hooks. The zone tests drive the bus through or into such boxes and compare the hooks' log with
// the raw trigger events, which come per collider. The crash tests either report a collision to
// the physics directly, for exact numbers, or let the bus roll into a wall. Hooks are added before
// the bus moves, so no event is missed.
GameObject& zone(Scene& s, const std::string& name, const std::string& tag, Vec3 at, Vec3 size) {
  GameObject& z = s.create(name);
  z.set_tag(tag);
  z.set_position(at);
  auto& box = z.add_component<BoxCollider>();
  box.set_size(size);
  box.set_trigger(true);
  return z;
}

// Counts the raw trigger stays the bus's object gets (one per touching collider per step).
class RawStays : public Component {
  BL_COMPONENT(RawStays)
 public:
  int stays = 0;
  void on_trigger_stay(Collider&) override { ++stays; }
};
BL_REFLECT(RawStays) { (void)b; }

// The hooks capture this, so a rig must stay where it was built; a copied or moved one would still
// log into the old object.
struct ZoneRig : BusRig {
  std::vector<std::string> log;
  int hook_stays = 0;
  ZoneRig() {
    v->on_zone_enter.push_back([this](Collider& z) { log.push_back("enter:" + z.object().tag()); });
    v->on_zone_stay.push_back([this](Collider&) { ++hook_stays; });
    v->on_zone_exit.push_back([this](Collider& z) { log.push_back("exit:" + z.object().tag()); });
  }
};

TEST(Zones, EnterStayAndExitComeOncePerZoneInOrder) {
  ZoneRig r;
  zone(r.app.scene(), "Stop", "park", Vec3(0, 1, 30), Vec3(8, 2, 16));
  zone(r.app.scene(), "Gate", "Untagged", Vec3(0, 1, 70), Vec3(8, 2, 4));
  GameObject& kerb = r.app.scene().create("Kerb");
  kerb.set_position(Vec3(5, 0.1f, 30));
  kerb.add_component<BoxCollider>().set_size(Vec3(1, 0.2f, 60));  // solid, beside the road: never a zone
  auto& raw = r.bus->add_component<RawStays>();
  r.start_engine();
  r.speed_up_to(30);
  r.drive(0.3f, 0, 0);
  r.seconds(12);
  // Stop spans z 22 to 38 and Gate 68 to 72, so the bus is out of the first before it meets the
  // second and the order is fixed.
  EXPECT_EQ(r.log, (std::vector<std::string>{"enter:park", "exit:park", "enter:Untagged", "exit:Untagged"}));
  EXPECT_GT(r.hook_stays, 20);
  // The margin of 8 is for the steps at a zone's edges, where only one of the two colliders is
  // touching.
  EXPECT_NEAR(raw.stays, 2 * r.hook_stays, 8) << "two bus colliders, one stay per step for the hooks";
}

TEST(Zones, ABusStandingInAZoneReadsZeroAndKeepsStaying) {
  ZoneRig r;
  zone(r.app.scene(), "Stop", "park", Vec3(0, 1, 30), Vec3(8, 2, 30));
  float slowest_in_zone = 1e9f;
  r.v->on_zone_stay.push_back([&](Collider&) { slowest_in_zone = std::min(slowest_in_zone, r.v->speed_kmh()); });
  r.start_engine();
  r.speed_up_to(25);
  r.drive(0, 0, 1);
  r.seconds(4);
  int before = r.hook_stays;
  r.seconds(1);
  EXPECT_TRUE(r.rb->is_sleeping());
  // Physics steps are 0.02 s long, so one second holds exactly 50, whatever the frame rate.
  EXPECT_EQ(r.hook_stays - before, 50) << "every step while the bus sleeps in the zone";
  EXPECT_EQ(slowest_in_zone, 0.0f) << "a stop reads below 0.01 km/h";
  EXPECT_EQ(r.log, (std::vector<std::string>{"enter:park"}));
}

TEST(Crashes, CountFromTheMinimumCollisionForceWithAContact) {
  struct Case {
    float speed;
    int contacts;
    bool counts;
  };
  // 4.99 and 5.0 show that the minimum itself counts. A fast hit without a contact does not, and
  // three contacts in one report are still one crash.
  for (Case c : {Case{4.99f, 1, false}, Case{5.0f, 1, true}, Case{30.0f, 0, false}, Case{12.0f, 3, true}}) {
    BusRig r;
    GameObject& rock = r.app.scene().create("Rock");
    rock.set_position(Vec3(0, 1, 20));
    auto& rock_box = rock.add_component<BoxCollider>();
    std::vector<int> plays_at_hook;
    r.v->on_crash.push_back([&](const Collision& hit) {
      EXPECT_EQ(hit.other, &rock);
      plays_at_hook.push_back(static_cast<int>(r.app->audio().plays().size()));
    });
    r.app.frames(2);
    ASSERT_EQ(r.v->min_collision_force, 5.0f);
    // The rock is out of the bus's reach, so this report is the only collision. The count is
    // checked with no frame in between, so the report must be handled within the call.
    r.app->physics().report_collision(*r.bus->get_component<Collider>(), rock_box, c.contacts, c.speed);
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(r.v->crash_count(), c.counts ? 1 : 0);
    int sounds = 0;
    for (auto& p : r.app->audio().plays()) sounds += p.clip == "crash_sound";
    EXPECT_EQ(sounds, c.counts ? 1 : 0);
    // The hook noted the size of the play record; 1 means that the crash sound was already in it.
    EXPECT_EQ(plays_at_hook, c.counts ? std::vector<int>{1} : std::vector<int>{}) << "hooks run after the sound";
  }
}

TEST(Crashes, DrivingIntoAWallIsOneCrashAtTheApproachSpeed) {
  BusRig r;
  GameObject& wall = r.app.scene().create("Wall");
  wall.set_position(Vec3(0, 1.5f, 25));
  wall.add_component<BoxCollider>().set_size(Vec3(10, 3, 1));
  std::vector<float> speeds;
  r.v->on_crash.push_back([&](const Collision& hit) { speeds.push_back(hit.relative_speed); });
  r.seconds(1);
  // The engine is off and the bus just rolls, so it meets the wall at close to 8.33 m/s, above the
  // minimum of 5.
  r.rb->set_velocity(Vec3(0, 0, 30 / 3.6f));
  r.seconds(4);
  ASSERT_EQ(speeds.size(), 1u) << "the bus's two colliders hitting the wall are one crash";
  EXPECT_NEAR(speeds[0], 30 / 3.6f, 0.5f);

  BusRig slow;
  GameObject& wall2 = slow.app.scene().create("Wall");
  wall2.set_position(Vec3(0, 1.5f, 20));
  wall2.add_component<BoxCollider>().set_size(Vec3(10, 3, 1));
  slow.seconds(1);
  // 10 km/h is 2.78 m/s, below the minimum of 5.
  slow.rb->set_velocity(Vec3(0, 0, 10 / 3.6f));
  slow.seconds(6);
  EXPECT_EQ(slow.v->crash_count(), 0) << "a nudge below the minimum force";
}

}  // namespace
}  // namespace bl::test
