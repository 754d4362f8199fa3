// Two roads that run into one junction at a shallow angle share the ground near it, far more
// than a junction's reach back: vehicles there must check their boxes against the other road's.
#include <gtest/gtest.h>

#include <cmath>

#include "packages/traffic/lane_network.h"
#include "packages/traffic/traffic_sim.h"
#include "traffic/road_fixtures.h"

namespace bl::traffic {
namespace {

// A main road along +x into junction 1, and a side road that comes in beside it from 80 m
// back, 4 m off to its right at first, meeting it at the junction.
TrafficMap converging_map() {
  TrafficMap map;
  map.junctions = {{Vec3(0, 0, 0)}, {Vec3(200, 0, 0)}, {Vec3(0, 0, -60)}};
  TrafficRoad main_road;
  main_road.from = 0;
  main_road.to = 1;
  main_road.points = {Vec3(0, 0, 0), Vec3(200, 0, 0)};
  TrafficRoad side;
  side.from = 2;
  side.to = 1;
  side.points = {Vec3(0, 0, -60), Vec3(120, 0, -4), Vec3(200, 0, 0)};
  map.roads = {main_road, side};
  return map;
}

TEST(CrowdedLanes, OnlyWhereAnotherRoadComesNearTheMiddleOfALane) {
  const LaneNetwork grid = LaneNetwork::build(test::grid_map(3, 100.0f, 2));
  for (int l = 0; l < grid.lane_count(); ++l) EXPECT_FALSE(grid.lane(l).crowded) << "lane " << l;
  const LaneNetwork net = LaneNetwork::build(converging_map());
  for (int road = 0; road < 2; ++road)
    for (int l : net.road_lanes(road, -1)) EXPECT_TRUE(net.lane(l).crowded) << "road " << road << " lane " << l;
}

TEST(CrowdedLanes, VehiclesOfConvergingRoadsNeverOverlap) {
  const LaneNetwork net = LaneNetwork::build(converging_map());
  TrafficSim sim(net, 13);
  for (int n = 0; n < 40; ++n) sim.spawn(-1, -1, n % 2 ? 2.6f : 2.2f, {}, 0, 0);
  ASSERT_GE(sim.count(), 20);
  for (int step = 0; step < 3000; ++step) {
    sim.step(0.02f, {});
    for (int a = 0; a < sim.count(); ++a)
      for (int b = a + 1; b < sim.count(); ++b)
        ASSERT_LE(overlap_depth(sim.footprint(a), sim.footprint(b)), 0.0f)
            << "vehicles " << a << " and " << b << " at step " << step;
  }
}

}  // namespace
}  // namespace bl::traffic
