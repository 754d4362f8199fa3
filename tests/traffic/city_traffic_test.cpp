// Traffic in the real driving scene: the roads fill around the bus, and a bus standing in a
// lane holds up the cars behind it, for a while, without any car driving into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "driving/game_manager.h"
#include "engine/log.h"
#include "packages/traffic/footprint.h"
#include "packages/traffic/kerb_parking.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "progress/keys.h"
#include "scenes/level_file.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace bl {
namespace {

TEST(CityTraffic, FiftyVehiclesFlowAroundTheBusAndWaitBehindItOnlyAWhile) {
  test::TestApp app;
  app->scenes().load(1);
  app.frames(2);  // the scene changes at the end of the first frame and starts in the second
  auto& traffic = dynamic_cast<traffic::TrafficManager&>(app->traffic());
  EXPECT_EQ(traffic.total_vehicles(), 50);
  GameObject* tagged = app.scene().find_with_tag("Player");
  ASSERT_NE(tagged, nullptr);
  GameObject& bus = tagged->root();

  // Park the bus in the kerbside lane of an avenue and send cars down that lane.
  auto world = load_world_file(default_world_path(), app->log());
  ASSERT_TRUE(world);
  const WorldPlace* place = world->place("Cross Avenue 2 northbound");
  ASSERT_NE(place, nullptr);
  // Cars already there go first: a bus put down on top of one would be inside it.
  for (auto* car : traffic.cars())
    if (glm::distance(car->object().position(), place->pose.position) < 20.0f) app.scene().destroy(car->object());
  app.frames(1);
  bus.set_pose(place->pose.position + Vec3(0, 0.5f, 0), euler_deg(0, place->pose.yaw, 0));
  if (auto* body = bus.get_component<Rigidbody>()) body->set_velocity(Vec3(0));
  int road = static_cast<int>(std::find(world->road_ids.begin(), world->road_ids.end(), "R_Cross1") -
                              world->road_ids.begin());
  traffic.settings().max_vehicles = 60;
  int sent = 0;
  for (int n = 0; n < 4; ++n) sent += traffic.spawn_random_vehicle(road, 0);
  EXPECT_GE(sent, 2);

  Vec3 fwd = forward_of(bus.rotation()), right = right_of(bus.rotation());
  int ever_queued = 0;
  std::map<const traffic::TrafficCar*, float> waiting;  // seconds each car has stood behind the bus
  float longest_wait = 0.0f;
  double speeds = 0.0;
  for (int frame = 0; frame < 1200; ++frame) {
    app.frames(1);
    const auto* bus_box = bus.get_component<BoxCollider>();
    const traffic::Footprint bus_print = traffic::footprint_of(
        bus.position(), fwd, 0.5f * bus_box->size().z, 0.5f * bus_box->size().x);
    for (auto* car : traffic.cars()) {
      Vec3 d = car->object().position() - bus.position();
      float along = glm::dot(d, fwd), across = glm::dot(d, right);
      const Vec3 size = car->object().get_component<BoxCollider>()->size();
      const traffic::Footprint car_print = traffic::footprint_of(
          car->object().position(), forward_of(car->object().rotation()), 0.5f * size.z, 0.5f * size.x);
      ASSERT_LE(traffic::overlap_depth(car_print, bus_print), 0.0f)
          << "a car in the bus at frame " << frame << ": along " << along << ", across " << across;
      const bool queued = std::abs(across) < 1.0f && along < -8.0f && along > -40.0f && car->speed() == 0.0f;
      ever_queued += queued;
      float& w = waiting[car];
      w = queued ? w + 1.0f / 60.0f : 0.0f;
      longest_wait = std::max(longest_wait, w);
      speeds += car->speed();
    }
  }
  EXPECT_GE(ever_queued, 1) << "a car waits behind the bus";
  // and then goes round it or gives up and is moved elsewhere.
  EXPECT_LT(longest_wait, traffic.sim()->params().give_up_after + 1.0f);
  EXPECT_GT(speeds / (1200.0 * traffic.total_vehicles()), 2.0) << "the rest of the traffic flows";
}

// Every level's drive parks its handful of cars away from the bus's start, from everything of
// the level's environment and from the level's route.
TEST(CityTraffic, ParkedCarsKeepClearOfEveryLevelsStartTargetsAndRoute) {
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    test::TestApp app;
    keys::level_mode.set(app->store(), 1);
    keys::levels.set(app->store(), level);
    app->scenes().load(1);
    app.frames(2);
    auto& traffic = dynamic_cast<traffic::TrafficManager&>(app->traffic());
    auto file = load_level_file(level_path(level), app->log());
    ASSERT_TRUE(file);
    std::vector<Vec3> route{file->start_position}, targets{file->start_position};
    for (const AutopilotPoint& p : file->autopilot) route.push_back(p.position);
    GameObject* mission = GameManager::instance->current_mission;
    ASSERT_NE(mission, nullptr);
    for (GameObject* o : mission->children()) targets.push_back(o->position());
    EXPECT_GE(traffic.sim()->parked().size(), 3u);
    for (const traffic::Monitor& car : traffic.sim()->parked()) {
      EXPECT_GE(traffic::distance_to_line(car.position, route), 12.0f);
      for (Vec3 t : targets) EXPECT_GE(glm::length(traffic::ground(t - car.position)), 25.0f);
    }
  }
}

}  // namespace
}  // namespace bl
