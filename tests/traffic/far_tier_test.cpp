// Vehicles far from every monitor, driven on one update in a few over the time since the last.
#include <gtest/gtest.h>

#include <cmath>

#include "packages/traffic/lane_network.h"
#include "packages/traffic/traffic_sim.h"
#include "traffic/road_fixtures.h"

namespace bl::traffic {
namespace {

using test::grid_map;
using test::straight_map;

constexpr float dt = 0.02f;

float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A car in the forward lane of a long straight road, within its first 100 m.
int spawn_near_start(TrafficSim& sim) {
  int car = sim.spawn(0, 0, 2.2f, {}, 0, 0);
  while (car >= 0 && sim.distance(car) > 100.0f) {
    sim.remove(car);
    car = sim.spawn(0, 0, 2.2f, {}, 0, 0);
  }
  return car;
}

TEST(FarTier, AFarCarIsDrivenOneUpdateInFourAndKeepsPaceWithANearOne) {
  LaneNetwork net = LaneNetwork::build(straight_map(3000.0f));
  TrafficSim near(net, 3), far(net, 3);
  far.set_far_distance(100.0f);
  const Monitor bus{Vec3(1000, 0, 0), Vec3(0, 0, 1)};  // a kilometre off the road
  const int a = spawn_near_start(near), b = spawn_near_start(far);
  ASSERT_GE(a, 0);
  ASSERT_EQ(near.distance(a), far.distance(b)) << "the same seed puts both in the same place";
  const float start = near.distance(a);
  int moves = 0, last_move = -FarTier::every;
  for (int n = 0; n < 400; ++n) {  // 8 s
    const Vec3 before = far.position(b);
    near.step(dt, std::span(&bus, 1));
    far.step(dt, std::span(&bus, 1));
    if (far.position(b) == before) continue;
    ++moves;
    EXPECT_GE(n - last_move, static_cast<int>(FarTier::every)) << "moved again at update " << n;
    last_move = n;
  }
  EXPECT_EQ(moves, 400 / static_cast<int>(FarTier::every));
  // Over the same time the longer steps take it as far as the short ones, to within a metre.
  const float travelled = near.distance(a) - start;
  EXPECT_GT(travelled, 60.0f);
  EXPECT_NEAR(far.distance(b) - start, travelled, 1.0f);
}

TEST(FarTier, ACarThatComesWithinTheFarDistanceIsDrivenOnEveryUpdate) {
  LaneNetwork net = LaneNetwork::build(straight_map(3000.0f));
  TrafficSim sim(net, 7);
  constexpr float far_distance = 300.0f;
  sim.set_far_distance(far_distance);
  const Monitor bus{Vec3(60, 0, 600), Vec3(0, 0, 1)};  // beside the road, ahead of the car
  const int car = spawn_near_start(sim);
  ASSERT_GE(car, 0);
  int far_standing = 0, near_updates = 0;
  for (int n = 0; n < 1500; ++n) {  // 30 s: the car comes within the distance and drives on
    const Vec3 before = sim.position(car);
    const bool within = ground_distance(before, bus.position) <= far_distance;
    const bool moving = sim.speed(car) > 0.0f;
    sim.step(dt, std::span(&bus, 1));
    const bool moved = sim.position(car) != before;
    if (within && moving) {
      ++near_updates;
      ASSERT_TRUE(moved) << "within the far distance at update " << n;
    }
    far_standing += !within && !moved;
  }
  EXPECT_GT(far_standing, 200) << "far from the bus it was driven on one update in four";
  EXPECT_GT(near_updates, 200);
}

// A busy grid where queues form at every light, with the bus far off to one side: every car
// far, or the far distance running through the middle of the grid, so far cars drive up
// behind, beside and across near ones.
struct QueueCase {
  const char* name;
  float far_distance;
};

class FarQueues : public testing::TestWithParam<QueueCase> {};

TEST_P(FarQueues, NeverOverlapAndKeepMoving) {
  LaneNetwork net = LaneNetwork::build(grid_map(4, 90.0f, 2));
  TrafficSim sim(net, 11);
  sim.set_far_distance(GetParam().far_distance);
  const Monitor bus{Vec3(-400, 0, 135), Vec3(0, 0, 1)};
  for (int n = 0; n < 160; ++n) sim.spawn(-1, -1, n % 3 == 0 ? 2.6f : 2.1f, {}, 0, 0);
  ASSERT_GE(sim.count(), 150);
  double travelled = 0.0;
  for (int step = 0; step < 4000; ++step) {
    std::vector<Vec3> before(static_cast<std::size_t>(sim.count()));
    for (int i = 0; i < sim.count(); ++i) before[i] = sim.position(i);
    sim.step(dt, std::span(&bus, 1));
    for (int a = 0; a < sim.count(); ++a) {
      travelled += ground_distance(sim.position(a), before[a]);
      for (int b = a + 1; b < sim.count(); ++b)
        if (ground_distance(sim.position(a), sim.position(b)) < 8.0f) {
          ASSERT_LE(overlap_depth(sim.footprint(a), sim.footprint(b)), 0.0f)
              << "vehicles " << a << " and " << b << " at step " << step;
        }
    }
  }
  // 80 s: a free-flowing fleet covers well over 100 m a vehicle; a gridlock far less.
  EXPECT_GT(travelled / sim.count(), 150.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FarQueues,
                         testing::Values(QueueCase{"AllFar", 10.0f}, QueueCase{"AcrossTheFarDistance", 530.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bl::traffic
