// Parked cars at the kerb: where they may stand, traffic going round them, and a drive's parked
// cars chosen the same for a seed without changing what the moving traffic draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "packages/traffic/footprint.h"
#include "packages/traffic/kerb_parking.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "support/test_app.h"
#include "traffic/road_fixtures.h"

namespace bl::traffic {
namespace {

using test::grid_map;
using test::straight_map;

constexpr float half_length = 2.5f;

struct SpotCase {
  const char* name;
  int lanes;  // a side, every road of a 3 x 3 grid 160 m apart
  std::vector<Vec3> keep_clear;
  std::vector<Vec3> route;
  bool any;   // some spot is left
};

class KerbSpots : public testing::TestWithParam<SpotCase> {};

TEST_P(KerbSpots, OnKerbsideLaneCentresClearOfJunctionsTargetsAndRoute) {
  const SpotCase& c = GetParam();
  const LaneNetwork net = LaneNetwork::build(grid_map(3, 160.0f, c.lanes));
  TrafficParking rules;
  rules.keep_clear = c.keep_clear;
  rules.route = c.route;
  const std::vector<KerbSpot> spots = kerb_spots(net, rules, half_length);
  EXPECT_EQ(!spots.empty(), c.any);
  for (const KerbSpot& spot : spots) {
    const Lane& lane = net.lane(spot.lane);
    ASSERT_FALSE(lane.is_connector());
    EXPECT_LT(lane.outer, 0) << "kerbside";
    EXPECT_GE(lane.inner, 0) << "with a lane beside to pass in";
    int seg = 0;
    Vec3 dir;
    EXPECT_LT(glm::length(net.point_at(spot.lane, spot.s, seg, dir) - spot.position), 1e-3f) << "on the lane's centre";
    EXPECT_GT(glm::dot(dir, spot.direction), 0.999f);
    EXPECT_GE(spot.s - half_length, parking_junction_clearance - 1e-3f) << "clear of the junction behind";
    EXPECT_GE(lane.length - spot.s - half_length, parking_junction_clearance - 1e-3f) << "and of the one ahead";
    EXPECT_GE(distance_to_line(spot.position, c.route), rules.route_distance + half_length - 1e-3f);
    for (Vec3 k : c.keep_clear)
      EXPECT_GE(glm::length(ground(k) - ground(spot.position)), rules.clear_distance + half_length - 1e-3f);
  }
}

const Vec3 mid_road(80, 0, 0);  // the middle of the road from junction 0 to junction 1
INSTANTIATE_TEST_SUITE_P(
    Rules, KerbSpots,
    testing::Values(SpotCase{"AnywhereOnTwoLaneRoads", 2, {}, {}, true},
                    SpotCase{"NoneWhereTrafficCouldNotPass", 1, {}, {}, false},
                    SpotCase{"AwayFromAStop", 2, {mid_road}, {}, true},
                    // The route along the whole bottom row and up the left column: both kerbs stay free.
                    SpotCase{"OffTheRoute", 2, {}, {Vec3(320, 0, -5.25f), Vec3(0, 0, -5.25f), Vec3(0, 0, 320)}, true},
                    SpotCase{"NoneWhenTheRouteCoversEveryRoad", 2, {},
                             {Vec3(0, 0, 0), Vec3(320, 0, 0), Vec3(320, 0, 160), Vec3(0, 0, 160), Vec3(0, 0, 320),
                              Vec3(320, 0, 320), Vec3(320, 0, 0), Vec3(160, 0, 0), Vec3(160, 0, 320), Vec3(0, 0, 320),
                              Vec3(0, 0, 0)},
                             false}),
    [](const auto& info) { return std::string(info.param.name); });

// A car on the first road's first lane, spawned again until it stands within `within` m of
// the lane's start (spawns land at random places).
int spawn_near_start(TrafficSim& sim, float within) {
  int car = sim.spawn(0, 0, 2.2f, {}, 0, 0);
  while (car >= 0 && sim.distance(car) > within) {
    sim.remove(car);
    car = sim.spawn(0, 0, 2.2f, {}, 0, 0);
  }
  return car;
}

// The parked car stands in the kerbside lane 200 m along a road with two lanes each way.
TEST(ParkedCars, TrafficGoesRoundAndIsNeverPutOnOne) {
  const LaneNetwork net = LaneNetwork::build(straight_map(400.0f, 2, 2));
  TrafficSim sim(net, 4);
  const int car = spawn_near_start(sim, 120.0f);
  ASSERT_GE(car, 0);
  int seg = 0;
  Vec3 dir;
  const Vec3 at = net.point_at(sim.lane(car), 200.0f, seg, dir);
  const Monitor parked{at, dir, 2.3f, 0.9f};
  sim.park(parked);

  float longest_step = 0.0f;
  for (int n = 0; n < 40 * 50 && glm::dot(sim.position(car) - at, dir) < 10.0f; ++n) {
    const Vec3 before = sim.position(car);
    sim.step(0.02f, {});
    longest_step = std::max(longest_step, glm::length(sim.position(car) - before));
    ASSERT_LE(overlap_depth(sim.footprint(car), parked.footprint()), 0.0f) << "step " << n;
  }
  EXPECT_GT(glm::dot(sim.position(car) - at, dir), 10.0f) << "it went round the parked car";
  EXPECT_LT(longest_step, 1.0f) << "by driving, not by being moved";

  // Filling the road puts no new vehicle on the parked car.
  while (sim.spawn(-1, -1, 2.2f, {}, 0, 0) >= 0) {}
  for (int i = 0; i < sim.count(); ++i) EXPECT_LE(overlap_depth(sim.footprint(i), parked.footprint()), 0.0f);
}

// A car brakes for the nearest box on its path, whichever comes first in the list: with the bus
// far down the lane and a car parked short of it, it slows for the parked car rather than
// running up to it and being stopped dead by the box check.
TEST(ParkedCars, ACarBrakesForTheNearestBoxAheadNotTheFirstListed) {
  const LaneNetwork net = LaneNetwork::build(straight_map(400.0f, 1, 1));
  TrafficSim sim(net, 4);
  const int car = spawn_near_start(sim, 60.0f);
  ASSERT_GE(car, 0);
  int seg = 0;
  Vec3 dir;
  const float start = sim.distance(car);
  const Vec3 parked_at = net.point_at(sim.lane(car), start + 50.0f, seg, dir);
  sim.park(Monitor{parked_at, dir, 2.3f, 0.9f});
  const Monitor bus{net.point_at(sim.lane(car), start + 90.0f, seg, dir), dir, 6.0f, 1.3f};

  float hardest = 0.0f;
  for (int n = 0; n < 30 * 50; ++n) {
    const float v = sim.speed(car);
    sim.step(0.02f, std::span<const Monitor>(&bus, 1));
    hardest = std::max(hardest, (v - sim.speed(car)) / 0.02f);
  }
  EXPECT_LT(sim.speed(car), 0.1f) << "it waits behind the parked car";
  EXPECT_LT(sim.distance(car), start + 50.0f - 2.3f - sim.half_length(car)) << "behind it";
  EXPECT_LT(hardest, 50.0f) << "it braked in time, not stopped dead (m/s^2)";
}

struct Drive {
  test::TestApp app;
  TrafficManager& traffic = dynamic_cast<TrafficManager&>(app->traffic());
  int parked = 0;

  explicit Drive(int cars_to_park) {
    traffic.load_map(0, grid_map(4, 160.0f, 2));
    traffic.set_active_map(0);
    seed_traffic(traffic, 30, 100);
    TrafficParking parking;
    parking.cars = cars_to_park;
    parking.keep_clear = {Vec3(80, 0, 0)};
    parked = traffic.park_vehicles(parking);
    traffic.spawn_random_vehicle(-1, -1);  // one more after the parking
  }
  std::vector<Vec3> moving() const {
    std::vector<Vec3> out;
    for (int i = 0; i < traffic.sim()->count(); ++i) out.push_back(traffic.sim()->position(i));
    return out;
  }
  std::vector<Vec3> parked_at() const {
    std::vector<Vec3> out;
    for (const Monitor& m : traffic.sim()->parked()) out.push_back(m.position);
    return out;
  }
};

TEST(ParkedCars, TheSameForASeedAndTheMovingTrafficDrawsAsWithout) {
  Drive with(5), again(5), without(0);
  EXPECT_EQ(with.parked, 5);
  EXPECT_EQ(with.traffic.total_vehicles(), 31) << "parked cars are not traffic vehicles";
  EXPECT_EQ(with.parked_at(), again.parked_at());
  EXPECT_EQ(with.moving(), without.moving()) << "the spawns before and after the parking are as without it";
  for (const Monitor& m : with.traffic.sim()->parked()) {
    EXPECT_GE(glm::length(ground(m.position) - Vec2(80, 0)), 25.0f);
    for (Vec3 v : with.moving()) EXPECT_GT(glm::length(ground(v) - ground(m.position)), 6.0f);
  }
}

TEST(ParkedCars, StandAsKinematicBoxesWithLampsOffAndGoWithTheirMap) {
  Drive drive(4);
  ASSERT_EQ(drive.parked, 4);
  const auto cars = drive.app.scene().find_all("ParkedCar");
  ASSERT_EQ(cars.size(), 4u);
  const Vec3 was = cars[0]->position();
  drive.app.frames(300);
  for (GameObject* car : cars) {
    auto* body = car->get_component<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->is_kinematic);
    EXPECT_NE(car->get_component<BoxCollider>(), nullptr);
    EXPECT_EQ(car->layer(), layer_from_name("Traffic"));
    const TrafficLamps lamps = drive.traffic.lamps_of(*car);
    EXPECT_FALSE(lamps.braking);
    EXPECT_EQ(lamps.indicator, 0);
  }
  EXPECT_EQ(cars[0]->position(), was) << "a parked car never moves";

  // One that goes takes its box out of the lane system; a map change takes them all.
  drive.app.scene().destroy(*cars[1]);
  drive.app.frames(1);
  ASSERT_EQ(drive.traffic.sim()->parked().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(drive.traffic.parked_cars()[i]->object().position(), drive.traffic.sim()->parked()[i].position);
  drive.traffic.load_map(1, grid_map(3, 160.0f, 2));
  drive.traffic.set_active_map(1);
  drive.app.frames(1);
  EXPECT_TRUE(drive.app.scene().find_all("ParkedCar").empty());
  EXPECT_TRUE(drive.traffic.sim()->parked().empty());
}

}  // namespace
}  // namespace bl::traffic
