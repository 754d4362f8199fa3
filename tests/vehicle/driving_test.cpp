// The bus drives like a city bus: engine start, acceleration, brakes, coasting, speed readout.
#include <gtest/gtest.h>

#include "bus_rig.h"
#include "platform/audio.h"

namespace bl::test {
namespace {

// Counts plays of one clip in the app's audio record. The tests drive a full bus through simulated
// time and compare speed, distance and attitude with broad ranges that suit a heavy vehicle, but
// demand exact zeros when it stands. Most of them start the engine and let its delay pass first,
// since the throttle input stays at zero without it.
int plays(App& app, const std::string& clip) {
  int n = 0;
  for (auto& p : app.audio().plays()) n += p.clip == clip;
  return n;
}

TEST(Bus, StandsOnItsWheelsAndReadsExactlyZero) {
  BusRig r;
  r.seconds(3);
  // The object's origin is at ground level, so a height near 0 means the springs neither sag nor
  // push the bus up.
  EXPECT_NEAR(r.bus->position().y, 0.0f, 0.05f) << "the suspension carries 12 t";
  EXPECT_GT(up_of(r.bus->rotation()).y, 0.999f);
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
  EXPECT_TRUE(r.rb->is_sleeping());
}

TEST(Bus, StartEngineWaitsItsDelayAndKillEngineCallsItOff) {
  BusRig r;
  r.v->start_engine();
  r.v->start_engine();  // a second press while starting changes nothing
  EXPECT_TRUE(r.v->engine_starting());
  EXPECT_EQ(plays(*r.app, "engine_start_sound"), 1);
  // 0.95 s and then 0.1 s more bracket the start delay: not yet running at 57 frames, running at
  // 63.
  r.seconds(0.95f);
  EXPECT_FALSE(r.v->engine_running());
  r.seconds(0.1f);
  EXPECT_TRUE(r.v->engine_running());

  r.v->kill_engine();
  EXPECT_FALSE(r.v->engine_running());
  r.v->start_engine();
  r.seconds(0.5f);
  r.v->kill_engine();
  r.seconds(1.0f);
  EXPECT_FALSE(r.v->engine_running()) << "a start called off never completes";
}

TEST(Bus, NoThrottleWithoutTheEngine) {
  BusRig r;
  r.seconds(1);
  r.drive(1, 0, 0);
  r.seconds(3);
  // The input itself reads zero, so the pedal is ignored by the controller and not merely without
  // effect on the wheels.
  EXPECT_EQ(r.v->throttle_input(), 0.0f);
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
}

TEST(Bus, AcceleratesGentlyToAboutNinetyAndReportsForwardSpeedTimesThreePointSix) {
  BusRig r;
  r.start_engine();
  r.drive(1, 0, 0);
  r.seconds(5);
  float v5 = r.v->speed_kmh();
  EXPECT_GT(v5, 15.0f);
  EXPECT_LT(v5, 45.0f) << "a bus, not a sports car";
  float forward = glm::dot(r.rb->velocity(), forward_of(r.bus->rotation()));
  EXPECT_NEAR(r.v->speed_kmh(), forward * 3.6f, 1e-3f);
  EXPECT_GT(forward, 0.0f) << "throttle drives toward +z, the bus's heading";
  r.seconds(55);
  EXPECT_NEAR(r.v->speed_kmh(), 90.0f, 5.0f);
  EXPECT_NEAR(r.bus->position().x, 0.0f, 0.5f) << "runs straight";
}

TEST(Bus, BrakesHardToExactlyZero) {
  BusRig r;
  r.start_engine();
  r.speed_up_to(50);
  float z0 = r.bus->position().z;
  r.drive(0, 0, 1);
  // 50 km/h is 13.9 m/s; at 7 m/s2 that takes about 2 s and 13.8 m, which leaves time to come
  // fully to rest before the exact check.
  r.seconds(3.5f);
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
  float distance = r.bus->position().z - z0;
  EXPECT_GT(distance, 10.0f);
  EXPECT_LT(distance, 22.0f) << "about 7 m/s2 from 50 km/h";
  r.drive(1, 0, 0);
  r.seconds(1);
  EXPECT_GT(r.v->speed_kmh(), 1.0f) << "throttle wakes a resting bus";
}

TEST(Bus, CoastsDownAfterKillEngine) {
  BusRig r;
  r.start_engine();
  r.speed_up_to(50);
  r.drive(1, 0, 0);  // the player keeps the pedal down
  r.v->kill_engine();
  // No frame has run since the engine was killed, so the call must clear the input at once
  // although the pedal is still down.
  EXPECT_EQ(r.v->throttle_input(), 0.0f);
  float before = r.v->speed_kmh();
  r.seconds(3);
  float after = r.v->speed_kmh();
  EXPECT_LT(after, before - 0.5f);
  EXPECT_GT(after, before - 10.0f) << "rolls on, not braked";
}

TEST(Bus, StandsAtZeroAfterATeleportAndReverses) {
  BusRig r;
  r.start_engine();
  r.speed_up_to(40);
  r.bus->set_pose(Vec3(50, 0, 50), euler_deg(0, 90, 0));
  r.rb->set_velocity(Vec3(0, 0, 0));
  // Moved, stopped and put to sleep by hand; the jump in position must not show up as speed on the
  // next frame.
  r.rb->sleep();
  r.app.frames(1);
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
  r.seconds(1);
  EXPECT_EQ(r.v->speed_kmh(), 0.0f);
  EXPECT_NEAR(r.bus->position().x, 50.0f, 0.01f);
  // The body is asleep here, so reverse throttle has to wake it too.
  r.drive(-1, 0, 0);
  r.seconds(4);
  EXPECT_LT(r.v->forward_speed_kmh(), -5.0f);
  EXPECT_GE(r.v->forward_speed_kmh(), -21.0f) << "reverse is slow";
  EXPECT_LT(r.bus->position().x, 49.0f) << "heading +x, backing toward -x";
}

TEST(Bus, TurnsInAboutTwentyMetresAndStaysUpright) {
  BusRig r;
  r.start_engine();
  r.drive(0.4f, 1, 0);
  float min_x = 1e9f, max_x = -1e9f, min_up = 1.0f;
  for (int i = 0; i < 60 * 40; ++i) {
    r.app.frames(1);
    // Throttle is cut above 12 km/h to hold a slow, steady turn. At about 3.3 m/s, 40 s cover some
    // 130 m, or two laps of a 20 m circle, so the extremes of x span the whole diameter.
    if (r.v->speed_kmh() > 12.0f) r.drive(0, 1, 0);
    else r.drive(0.4f, 1, 0);
    min_x = std::min(min_x, r.bus->position().x);
    max_x = std::max(max_x, r.bus->position().x);
    min_up = std::min(min_up, up_of(r.bus->rotation()).y);
  }
  EXPECT_GT(max_x - min_x, 15.0f);
  EXPECT_LT(max_x - min_x, 25.0f) << "circle diameter";
  EXPECT_GT(min_x, -1.0f) << "full right steer turns toward +x";

  BusRig fast;
  fast.start_engine();
  fast.speed_up_to(85);
  fast.drive(1, 1, 0);
  float low = 1.0f;
  for (int i = 0; i < 60 * 6; ++i) {
    fast.app.frames(1);
    low = std::min(low, up_of(fast.bus->rotation()).y);
  }
  // An up.y of 0.9 is a lean of about 26 degrees; low keeps the worst frame, not the last.
  EXPECT_GT(low, 0.9f) << "no roll-over at full lock at speed";
}

TEST(Bus, WheelsStandOnTheGroundOverALowTriggerPad) {
  BusRig r;
  GameObject& pad = r.app.scene().create("Pad");
  pad.set_position(Vec3(0, 0.15f, 0));
  auto& box = pad.add_component<BoxCollider>();
  box.set_size(Vec3(10, 0.3f, 20));
  box.set_trigger(true);
  r.seconds(2);
  // The pad's top is at 0.3 m, so wheels resting on the trigger would lift the bus far beyond this
  // margin.
  EXPECT_NEAR(r.bus->position().y, 0.0f, 0.05f);
}

}  // namespace
}  // namespace bl::test
