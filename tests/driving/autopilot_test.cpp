// The autopilot on the city's roads: it follows a route, stands at its stops and reports a
// level's end in one line.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "drive_fixture.h"
#include "platform/ad_network.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "platform/vehicle.h"
#include "scenes/level_file.h"

namespace bl::test {
namespace {

LevelFile example_run(App& app) {
  auto file = load_level_file(asset_dir() / "levels/example_passenger_run.json", app.log());
  EXPECT_TRUE(file);
  return file ? *file : LevelFile{};
}

Autopilot& add_pilot(DriveApp& d, const LevelFile& file) {
  GameObject& bus = *d.gm().player;
  bus.set_pose(file.start_position, euler_deg(0, file.start_yaw, 0));
  auto& pilot = d.app().scenes().current().create("Autopilot").add_component<Autopilot>();
  pilot.level = 3;
  pilot.route = file.autopilot;
  return pilot;
}

// On empty roads, so the drive is the autopilot's alone.
TEST(Autopilot, DrivesTheRouteAndStandsAtItsStops) {
  DriveApp d;
  d.app().traffic().settings().max_vehicles = 0;
  d.app().traffic().set_active_map(0);
  const LevelFile file = example_run(d.app());
  ASSERT_FALSE(file.autopilot.empty());
  Autopilot& pilot = add_pilot(d, file);
  const int points = static_cast<int>(file.autopilot.size());
  // Standing at the first stop (point 1) for its wait.
  ASSERT_TRUE(d.run_until([&] { return pilot.next_point() == 1; }, 40.0));
  ASSERT_TRUE(d.run_until([&] { return d.gm().player->get_component<VehicleController>()->speed_kmh() == 0.0f; }, 20.0));
  EXPECT_LT(glm::distance(d.gm().player->position(), file.autopilot[1].position), 3.0f);
  d.seconds(file.autopilot[1].wait - 1.0);
  EXPECT_EQ(pilot.next_point(), 1);
  ASSERT_TRUE(d.run_until([&] { return pilot.next_point() == points; }, 120.0));
  EXPECT_LT(glm::distance(d.gm().player->position(), file.autopilot.back().position), 3.0f);
  EXPECT_EQ(d.gm().player->get_component<VehicleController>()->crash_count(), 0);
  EXPECT_FALSE(pilot.finished());
}

TEST(Autopilot, ReportsTheLevelsEndWithStarsCashAndSecondsLeft) {
  DriveApp d;
  Autopilot& pilot = add_pilot(d, example_run(d.app()));
  d.seconds(4.0);
  d.gm().time_of_game_play = 90;
  d.gm().CallComplete();
  // The result panel comes after the advert break when an advert is ready; the game stands
  // still until the advert closes.
  ASSERT_TRUE(d.run_until([&] { return d.app().ads().current_shown().has_value(); }, 5.0));
  d.seconds(3.0);
  EXPECT_FALSE(pilot.finished());
  d.app().ads().close_shown(false);
  ASSERT_TRUE(d.run_until([&] { return pilot.finished(); }, 5.0));
  EXPECT_TRUE(pilot.result()->won);
  EXPECT_EQ(pilot.result()->line, "autopilot: level 3 won, 3 stars, cash 200, 90 s left");
  EXPECT_TRUE(d.logged("autopilot: level 3 won, 3 stars, cash 200, 90 s left"));
}

TEST(Autopilot, LevelArgumentMustNameALevelOfTheLadder) {
  std::string error;
  EXPECT_EQ(parse_autopilot_level("7", error), 7);
  for (const char* bad : {"0", "21", "-3", "3x", "", " 4"}) {
    EXPECT_FALSE(parse_autopilot_level(bad, error)) << bad;
    EXPECT_NE(error.find("from 1 to 20"), std::string::npos);
  }
}

}  // namespace
}  // namespace bl::test
