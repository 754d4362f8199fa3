// The boarding zone on the bus: a passenger (tagged "move", exactly) starts a 1.8 s blackout
// after which the bus drives on and the mission shows its finish; every entry starts its own.
#include <gtest/gtest.h>

#include "missions/mission_drive.h"
#include "world/colliders.h"

namespace bl::test {
namespace {

TEST(BoardingZone, OnlyAnExactMoveTagStartsTheBlackout) {
  MissionDrive d;
  ASSERT_NE(d.zone, nullptr);
  for (const char* tag : {"Move", "MOVE", "Untagged", "Player"}) {
    d.zone->on_trigger_enter(d.walker(tag));
    d.seconds(0.1);
    EXPECT_FALSE(d.black()) << tag;
  }
  EXPECT_FALSE(d.zone->is_invoking("On_Objects"));
}

TEST(BoardingZone, TwoEntriesASecondApartEachRunTheirOwnPair) {
  MissionDrive d;
  d.gm->pickup = true;
  d.gm->game_play->hide();
  d.zone->on_trigger_enter(d.walker("move"));
  EXPECT_TRUE(d.black());
  EXPECT_FALSE(d.gm->pickup);
  d.seconds(1.0);
  d.zone->on_trigger_enter(d.walker("move"));
  d.seconds(0.75);  // 1.75 s after the first entry
  EXPECT_TRUE(d.black());
  EXPECT_FALSE(d.gm->game_play->showing());
  d.seconds(0.1);  // the first pair has run
  EXPECT_FALSE(d.black());
  EXPECT_TRUE(d.gm->game_play->showing());
  EXPECT_TRUE(d.gm->current_mission->child(4)->active_self());
  EXPECT_FALSE(d.gm->current_mission->child(1)->active_self());
  EXPECT_TRUE(d.zone->is_invoking("off"));
  d.seconds(1.0);  // the second pair leaves the same state
  EXPECT_FALSE(d.zone->is_invoking("off"));
  EXPECT_FALSE(d.black());
  EXPECT_TRUE(d.gm->game_play->showing());
  EXPECT_TRUE(d.gm->messages);
}

}  // namespace
}  // namespace bl::test
