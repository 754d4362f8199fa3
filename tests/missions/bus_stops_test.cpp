// The stop's sign and the stop itself as the bus's zone reactions see them.
#include <gtest/gtest.h>

#include "driving/bus_stops.h"
#include "missions/mission_drive.h"

namespace bl::test {
namespace {

TEST(BusStops, TheSignShowsForThreeSecondsOrUntilTheBusLeaves) {
  MissionDrive d;
  // The zone handlers are called directly with chosen colliders, so no bus has to be driven into
  // the zone.
  auto* stops = d.gm->player->get_component<BusStops>();
  Collider& park = *d.gm->current_mission->child(1)->get_component<Collider>();
  Collider& other = d.walker("Untagged");
  stops->zone_entered(other);
  EXPECT_FALSE(d.gm->park_here->showing());
  stops->zone_entered(park);
  EXPECT_TRUE(d.gm->park_here->showing());
  // 174 frames, then 9 more, make 3.05 s: the two checks close in on the three-second limit from
  // both sides.
  d.seconds(2.9);
  EXPECT_TRUE(d.gm->park_here->showing());
  d.seconds(0.15);
  EXPECT_FALSE(d.gm->park_here->showing());
  stops->zone_entered(park);
  d.seconds(1.0);
  // Only 1 s into the second showing, so leaving hides the sign, not the time limit.
  stops->zone_left(park);
  EXPECT_FALSE(d.gm->park_here->showing());
}

TEST(BusStops, StandingAtTheStopRepeatsItsStepsButNothingWhilePickupHolds) {
  MissionDrive d;
  auto* stops = d.gm->player->get_component<BusStops>();
  Collider& park = *d.gm->current_mission->child(1)->get_component<Collider>();
  d.gm->pickup = true;
  stops->zone_stayed(park);
  EXPECT_TRUE(d.gm->game_play->showing());
  EXPECT_FALSE(d.gm->current_mission->child(0)->active_self());
  d.gm->pickup = false;
  // Stay events repeat on each physics step, so a second call must leave the same state as the
  // first.
  for (int i = 0; i < 2; ++i) {
    stops->zone_stayed(park);
    EXPECT_FALSE(d.gm->game_play->showing());
    EXPECT_TRUE(d.gm->player->child(2)->active_self());
    EXPECT_TRUE(d.gm->current_mission->child(0)->active_self());
    // The stop (1) and the waiting passengers (5) go as the boarding passengers (0) appear.
    for (std::size_t hidden : {1u, 2u, 5u}) EXPECT_FALSE(d.gm->current_mission->child(hidden)->active_self());
  }
}

}  // namespace
}  // namespace bl::test
