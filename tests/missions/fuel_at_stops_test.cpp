// The tank running dry while the bus stands at a stop or at the finish: the refuel and the
// boarding each finish their own work, and whichever ends last hands the bus back, so after
// both the bus drives off at once.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input_feed.h"
#include "missions/mission_drive.h"
#include "platform/vehicle.h"
#include "progress/keys.h"

namespace bl::test {
namespace {

struct StopDrive : MissionDrive {
  StopDrive() { seconds(2.0); }  // the mission clock is running
  VehicleController& bus() { return *gm->player->get_component<VehicleController>(); }
  Rigidbody& body() { return *gm->player->get_component<Rigidbody>(); }
  bool boarding() { return gm->player->child(2)->active_self(); }
  bool panel_up() { return gm->fuel_panel->showing(); }
  bool continue_shown() { return panel_up() && gm->fuel_panel->child(0)->child(0)->showing(); }
  void stand_at(GameObject& where) {
    gm->player->set_pose(where.position(), where.rotation());
    body().set_velocity(Vec3(0, 0, 0));
    body().set_angular_velocity(Vec3(0, 0, 0));
    body().sleep();
    app.frames(2);
  }
  // The next tick of the clock burns the last drop.
  void run_dry() {
    gm->fuel_mssion_bar->set_fill(0.001f);
    gm->Timer_Start();
  }
  bool run_until(const std::function<bool()>& done, double limit) {
    for (int i = 0; i < static_cast<int>(limit * 60.0) && !done(); ++i) app.frames(1);
    return done();
  }
  // Full throttle from a standstill: the speed reached 4 s later (1 s of it the engine's start).
  float speed_after_throttle() {
    InputFeed(app->input()).set_drive({1.0f, 0.0f, 0.0f});
    seconds(4.0);
    return bus().speed_kmh();
  }
};

// When, during the stop, the tank runs dry.
struct DryMoment {
  const char* name;
  std::function<bool(StopDrive&)> wait_for;
};

TEST(FuelAtStops, RunningDryWhileBoardingLeavesTheBusHeldUntilTheRefuelThenItDrivesOff) {
  const DryMoment moments[] = {
      {"passengers walking", [](StopDrive& d) { return d.boarding() && !d.black(); }},
      {"screen black, doors closing", [](StopDrive& d) { return d.black(); }},
      // The first passenger's blackout has ended; the second's is still to come.
      {"between the passengers' ends", [](StopDrive& d) { return !d.boarding(); }},
  };
  for (const DryMoment& m : moments) {
    SCOPED_TRACE(m.name);
    StopDrive d;
    d.stand_at(*d.gm->current_mission->child(1));
    ASSERT_TRUE(d.boarding());
    ASSERT_TRUE(d.run_until([&] { return m.wait_for(d); }, 8.0));
    d.run_dry();
    // The boarding ends while the refuel panel fills: the passengers are aboard, but the bus
    // stays held, engine off and HUD hidden, until the panel's button.
    ASSERT_TRUE(d.run_until([&] { return d.continue_shown(); }, 8.0));
    d.seconds(2.0);
    EXPECT_FALSE(d.boarding());
    EXPECT_FALSE(d.black());
    EXPECT_TRUE(d.gm->current_mission->child(4)->active_self());  // on to the finish
    EXPECT_FALSE(d.gm->game_play->showing());
    EXPECT_FALSE(d.bus().engine_running() || d.bus().engine_starting());
    EXPECT_EQ(d.body().drag, 10.0f);
    d.gm->OnClickFuelFill();
    EXPECT_TRUE(d.gm->game_play->showing());
    EXPECT_EQ(d.body().drag, 0.0f);
    EXPECT_GT(d.speed_after_throttle(), 10.0f);
  }
}

// A fuel video ends the refuel at once, while the passengers are still on their way.
TEST(FuelAtStops, ARefuelEndedWhilePassengersBoardLeavesTheBusToTheBoardingsEnd) {
  StopDrive d;
  d.stand_at(*d.gm->current_mission->child(1));
  d.run_dry();
  ASSERT_TRUE(d.run_until([&] { return d.panel_up(); }, 2.0));
  keys::reward_fuel.set(d.app->store(), 1);
  ASSERT_TRUE(d.run_until([&] { return d.continue_shown(); }, 0.5));
  ASSERT_TRUE(d.boarding());
  d.gm->OnClickFuelFill();
  d.seconds(1.2);
  EXPECT_FALSE(d.gm->game_play->showing());
  EXPECT_FALSE(d.bus().engine_running() || d.bus().engine_starting());
  EXPECT_GT(d.gm->fuel_mssion_bar->fill(), 0.99f);  // full, less a tick
  ASSERT_TRUE(d.run_until([&] { return !d.boarding() && d.gm->game_play->showing(); }, 8.0));
  EXPECT_GT(d.speed_after_throttle(), 10.0f);
}

// Standing at the finish the level is won; an empty tank there, or on the way into it, opens
// no refuel panel over the result.
TEST(FuelAtStops, RunningDryAtTheFinishOpensNoRefuelPanel) {
  for (bool dry_first : {false, true}) {
    SCOPED_TRACE(dry_first ? "dry rolling in" : "dry standing");
    StopDrive d;
    GameObject& finish = *d.gm->current_mission->child(4);
    finish.set_active(true);
    if (dry_first) d.run_dry();
    d.stand_at(finish);
    ASSERT_TRUE(d.gm->final_reached);
    if (!dry_first) d.run_dry();
    d.seconds(3.5);
    EXPECT_TRUE(d.gm->level_complete->showing());
    EXPECT_FALSE(d.panel_up());
    d.seconds(5.0);
    EXPECT_FALSE(d.panel_up());
    EXPECT_FALSE(d.gm->game_play->showing());
  }
}

}  // namespace
}  // namespace bl::test
