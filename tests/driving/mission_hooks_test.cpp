// What the drive controller hands to the level's own components: the bus to every "player"
// field of the environment when the mission is set up, and the tutorial's start.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl::test {
namespace {

class BusUser : public Component {
  BL_COMPONENT(BusUser)
 public:
  GameObject* player = nullptr;
  int tours = 0;
  void StartTutorial() { ++tours; }
};

BL_REFLECT(BusUser) { b.field("player", &BusUser::player).op("StartTutorial", &BusUser::StartTutorial); }

TEST(MissionHooks, TheEnvironmentsPlayerFieldsGetTheBusEvenWhenHidden) {
  DriveApp d;
  GameManager& gm = d.gm();
  GameObject& env = d.app().scenes().current().create("Mission");
  GameObject& zone = d.app().scenes().current().create("Zone", &env);
  zone.hide();
  auto& user = zone.add_component<BusUser>();
  env.hide();
  gm.prepared_mission = &env;
  gm.PlayParking();
  EXPECT_EQ(user.player, gm.player);
  EXPECT_EQ(gm.current_mission, &env);
  EXPECT_TRUE(env.active_self());
  EXPECT_EQ(gm.time_of_game_play, 350);
}

TEST(MissionHooks, TheTutorialStartsWhenTheCoverGoesOnlyOnAFreshInstall) {
  for (int seen : {0, 1}) {
    DriveApp d;
    GameManager& gm = d.gm();
    keys::tuto.set(d.app().store(), seen);
    GameObject& tour = d.app().scenes().current().create("Tour");
    auto& user = tour.add_component<BusUser>();
    tour.hide();
    gm.tutorial = &tour;
    gm.Dummyloadingoff();
    EXPECT_EQ(user.tours, seen ? 0 : 1);
    EXPECT_EQ(tour.active_self(), seen == 0);
  }
}

}  // namespace
}  // namespace bl::test
