// The bus's script commands, run through the script command table on a started app.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script/commands.h"
#include "bus_rig.h"
#include "engine/app.h"
#include "platform/scene.h"

namespace bl::test {
namespace {

// Runs script lines against a started session holding a bus, a marker, a trigger pad and a solid
// rock. A line is split at white space, the command table claims the leading words as the
// command's name, and what is left goes to the command as arguments. The tests then read the
// effect from the VehicleController or expect a ScriptError. The session has to be started before
// the scene can be filled, and frames are run by hand between commands.
struct ScriptRig {
  TempDir dir;
  script::Session s{dir.path(), "test.scn"};
  script::Commands commands;
  VehicleController* v = nullptr;
  GameObject* bus = nullptr;

  ScriptRig() {
    s.start();
    Scene& scene = s.app().scenes().current();
    GameObject& ground = scene.create("Ground");
    ground.set_position(Vec3(0, -0.5f, 0));
    ground.add_component<BoxCollider>().set_size(Vec3(1000, 1, 1000));
    Template t{"Bus", [](GameObject& root) { equip_bus(root); }};
    bus = &scene.instantiate(t, Vec3(0, 0, 0), identity_rotation());
    v = bus->get_component<VehicleController>();
    GameObject& stop = scene.create("Stop_marker");
    stop.set_pose(Vec3(40, 0, -20), euler_deg(0, 90, 0));
    GameObject& pad = scene.create("Pad");
    auto& pad_box = pad.add_component<BoxCollider>();
    pad_box.set_trigger(true);
    GameObject& rock = scene.create("Rock");
    rock.set_position(Vec3(-30, 1, 0));
    rock.add_component<BoxCollider>();
    s.run_frames(2);
  }
  void run(const std::string& line) {
    std::istringstream in(line);
    script::Args words;
    for (std::string w; in >> w;) words.push_back(w);
    std::size_t name_words = 0;
    const script::Command* c = commands.match(words, name_words);
    // A failed ASSERT returns from run() only, so c is never used when null, but the calling test
    // goes on.
    ASSERT_NE(c, nullptr) << line;
    // The name may take several words, so the arguments start after name_words and not after the
    // first word.
    script::Args args(words.begin() + static_cast<long>(name_words), words.end());
    c->run(s, args);
  }
};

TEST(BusCommands, DriveHoldsTheInputsAndBusAtStandsTheBusStill) {
  ScriptRig r;
  r.v->start_engine();
  // The engine starts after a delay of about a second; 70 frames get past it before the throttle
  // is applied.
  r.s.run_frames(70);
  r.run("drive 1 0.5 0");
  r.s.run_frames(120);
  EXPECT_EQ(r.v->throttle_input(), 1.0f);
  EXPECT_EQ(r.v->steer_input(), 0.5f);
  EXPECT_GT(r.v->speed_kmh(), 5.0f);
  r.run("drive 0 0 0");
  r.run("bus at Stop_marker");
  // Checked with no frame in between: the command itself must stop the bus, not the physics
  // afterwards.
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
  r.s.run_frames(30);
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
  EXPECT_NEAR(glm::distance(r.bus->position(), Vec3(40, 0, -20)), 0.0f, 0.01f);
  // The marker is yawed 90 degrees, which turns the +z heading to +x, so the bus must take the
  // marker's rotation as well as its place.
  EXPECT_NEAR(forward_of(r.bus->rotation()).x, 1.0f, 1e-3f);
}

TEST(BusCommands, BusSpeedSetsItMovingAlongItsHeading) {
  ScriptRig r;
  r.run("bus at Stop_marker");
  r.run("bus speed 36");
  EXPECT_NEAR(r.v->speed_kmh(), 36.0f, 0.01f);
  r.s.run_frames(30);
  EXPECT_NEAR(r.v->speed_kmh(), 36.0f, 1.0f) << "rolls on";
  // 36 km/h is 10 m/s, so half a second takes the bus from x = 40 to about 45.
  EXPECT_GT(r.bus->position().x, 44.0f);
}

TEST(BusCommands, HitCountsAsCrashesAboveTheMinimumForce) {
  ScriptRig r;
  int hooks = 0;
  r.v->on_crash.push_back([&](const Collision& c) {
    EXPECT_EQ(c.other->name(), "Rock");
    ++hooks;
  });
  r.run("hit Rock");
  r.run("hit Rock 3");
  // One crash from the plain command and three from the one with a count make 4, and the hook runs
  // for each.
  EXPECT_EQ(r.v->crash_count(), 4);
  EXPECT_EQ(hooks, 4);
}

TEST(BusCommands, BadWordsAndMissingThingsAreScriptErrors) {
  ScriptRig r;
  // The lines cover throttle and brake out of range, a word that is no number, a count of zero and
  // unknown names. Stop_marker exists but has no collider, and Pad has only a trigger.
  for (const char* line : {"drive 2 0 0", "drive 0 0 -1", "drive x 0 0", "hit Rock 0", "hit Nowhere",
                           "hit Stop_marker", "hit Pad", "bus at Nowhere"}) {
    EXPECT_THROW(r.run(line), script::ScriptError) << line;
  }
  // The rig's bus and v pointers must not be used after this.
  r.s.app().scenes().current().destroy(*r.bus);
  EXPECT_THROW(r.run("bus speed 10"), script::ScriptError);
}

}  // namespace
}  // namespace bl::test
