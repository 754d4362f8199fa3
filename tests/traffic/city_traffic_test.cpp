// Traffic in the real driving scene: the roads fill around the bus, and a bus standing in a
// lane holds up the cars behind it without any car driving into it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace bl {
namespace {

TEST(CityTraffic, FiftyVehiclesFlowAroundTheBusAndQueueBehindItInTheirLane) {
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
  int queued = 0;
  double speeds = 0.0;
  for (int frame = 0; frame < 1200; ++frame) {
    app.frames(1);
    queued = 0;
    for (auto* car : traffic.cars()) {
      Vec3 d = car->object().position() - bus.position();
      float along = glm::dot(d, fwd), across = glm::dot(d, right);
      // The bus is 12 m by 2.5 m, a car at most 5.2 m by 2 m.
      ASSERT_FALSE(std::abs(across) < 2.2f && std::abs(along) < 8.6f)
          << "a car in the bus at frame " << frame << ": along " << along << ", across " << across;
      queued += std::abs(across) < 1.0f && along < -8.0f && along > -40.0f && car->speed() == 0.0f;
      speeds += car->speed();
    }
  }
  EXPECT_GE(queued, 1) << "a car waits behind the bus";
  EXPECT_GT(speeds / (1200.0 * traffic.total_vehicles()), 2.0) << "the rest of the traffic flows";
}

}  // namespace
}  // namespace bl
