// The mission clock's tips and what stops the gauge, on the driving scene.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "driving/traffic_seeding.h"
#include "platform/traffic.h"

namespace bl::test {
namespace {

// Setting the counter to 80 and calling the tick by hand makes this the 81st without running the
// other 80. The wait is 303 frames, three past the five seconds.
TEST(MissionTips, ShowForFiveSecondsOnThe81stTick) {
  DriveApp d;
  GameManager& gm = d.gm();
  gm.show_timer = 80;
  gm.Timer_Start();
  ASSERT_TRUE(gm.messages_panel->active_self());
  // The index is read after the tick, so the check follows whichever tip was shown.
  GameObject* tip = gm.messages_panel->child(static_cast<std::size_t>(gm.message_index));
  EXPECT_TRUE(tip->active_self());
  EXPECT_FALSE(gm.messages);
  EXPECT_EQ(gm.show_timer, 0);
  d.seconds(5.05);
  EXPECT_FALSE(gm.messages_panel->active_self());
  EXPECT_FALSE(tip->active_self());
  EXPECT_TRUE(gm.messages);
}

// The check clears `messages` and resets nothing afterwards when the damage bar is up. With the
// flag still false, the second check shows no tip although the bar is hidden by then.
TEST(MissionTips, ACheckDuringTheDamageBarShowsNoneAndBlocksLaterOnes) {
  DriveApp d;
  d.seconds(1.2);
  GameManager& gm = d.gm();
  gm.demage_bar->show();
  gm.show_timer = 80;
  gm.Timer_Start();
  EXPECT_FALSE(gm.messages_panel->active_self());
  EXPECT_FALSE(gm.messages);
  gm.demage_bar->hide();
  gm.show_timer = 80;
  gm.Timer_Start();
  EXPECT_FALSE(gm.messages_panel->active_self());
}

// Only the mode is given; level 3 and bus 0 come from the defaults of DriveChoice.
TEST(MissionClock, SpentTimeStopsTheGaugeAndTheTipsButTheTickGoesOn) {
  DriveApp d({.level_mode = 0});
  GameManager& gm = d.gm();
  gm.time_of_game_play = 0;
  gm.show_timer = 80;
  const float fuel = gm.fuel_mssion_bar->fill();
  d.seconds(3.0);
  EXPECT_EQ(gm.fuel_mssion_bar->fill(), fuel);
  // At 80 a single counted tick would reach the tip check, so the unchanged value shows that no
  // tick was counted.
  EXPECT_EQ(gm.show_timer, 80);
  EXPECT_TRUE(gm.is_invoking("Timer_Start"));
  // Free drive is never lost on time.
  EXPECT_FALSE(gm.is_invoking("CallFail"));
  EXPECT_FALSE(gm.fail);
}

// Under 30 s the clock turns red; 30 s is not yet short, and a level that has reached its
// finish (or ended) shows the clock as usual again.
TEST(MissionClock, TheLastHalfMinuteTurnsTheClockRed) {
  // Each call takes one second off: 31 becomes 30 and keeps the usual colour, then 29 turns it
  // red. The third call is also under 30, but final_reached brings the usual colour back.
  DriveApp d;
  d.seconds(1.2);
  GameManager& gm = d.gm();
  const Color usual = gm.timer_text->color;
  gm.time_of_game_play = 31;
  gm.Timer_Start();
  EXPECT_EQ(gm.timer_text->color, usual);
  gm.Timer_Start();
  EXPECT_EQ(gm.timer_text->text, "0:29");
  EXPECT_NE(gm.timer_text->color, usual);
  gm.final_reached = true;
  gm.Timer_Start();
  EXPECT_EQ(gm.timer_text->color, usual);
}

// The count is read straight after the fixture's two frames, so the seeding must be finished by
// then.
TEST(DriveTraffic, SeedsFiftyVehiclesAroundTheBus) {
  DriveApp d;
  EXPECT_EQ(d.app().traffic().total_vehicles(), drive_traffic_target);
}

// With room for 12 vehicles the target is out of reach, and the seeding ends at its limit of 200
// requests instead of asking on. It returns the number it got.
TEST(DriveTraffic, ADecliningSystemEndsTheSeedingWithFewerVehicles) {
  DriveApp d;
  TrafficSystem& traffic = d.app().traffic();
  traffic.settings().max_vehicles = 12;
  traffic.set_active_map(0);  // its old vehicles go
  EXPECT_EQ(seed_drive_traffic(traffic, *d.gm().player, d.app().log()), 12);
  EXPECT_TRUE(d.logged("traffic: 12 vehicles after 200 spawn requests"));
}

// `choice` is what the store holds before the drive, in the order mode, level, bus. The other
// fields are what the drive must make of it: the name of the spawned bus, the start object it
// stands at and the level number in use.
struct BadChoice {
  const char* name;
  DriveChoice choice;
  const char* bus;
  const char* start;
  int level_after;
};

class BadStoredChoices : public ::testing::TestWithParam<BadChoice> {};

// A bus outside the table falls back to the first one, so 9 gives Bus0 and not the last bus. A
// level is brought to the nearer end of the ladder: 0 becomes 1, and 23 becomes 20. A valid half
// of the choice is kept, as Bus6 is with level 23.
TEST_P(BadStoredChoices, StillGiveABusAtAStartPoint) {
  const auto& c = GetParam();
  DriveApp d(c.choice);
  GameManager& gm = d.gm();
  ASSERT_NE(gm.player, nullptr);
  EXPECT_EQ(gm.player->name(), c.bus);
  const GameObject* start = d.app().scenes().current().find(c.start);
  ASSERT_NE(start, nullptr);
  EXPECT_LT(glm::distance(gm.player->position(), start->position()), 0.5f);
  EXPECT_EQ(gm.current_parking, c.level_after);
}

// The last argument names each case after its row. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadStoredChoices,
    ::testing::Values(BadChoice{"BusPastTheTable", {1, 4, 9}, "Bus0", "LevelStart4", 4},
                      BadChoice{"NegativeBus", {1, 4, -2}, "Bus0", "LevelStart4", 4},
                      BadChoice{"LevelZero", {1, 0, 1}, "Bus1", "LevelStart1", 1},
                      BadChoice{"LevelPastTheLadder", {1, 23, 6}, "Bus6", "LevelStart20", 20},
                      BadChoice{"HugeLevel", {1, 1000000, 3}, "Bus3", "LevelStart20", 20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bl::test
