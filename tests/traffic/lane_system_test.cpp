// The lane system on its own: network building, spawning, following, junctions, the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "packages/traffic/lane_network.h"
#include "packages/traffic/traffic_sim.h"
#include "traffic/road_fixtures.h"

namespace bl::traffic {
namespace {

using test::grid_map;
using test::straight_map;

constexpr float dt = 0.02f;

// Every pair of vehicles that follow each other on a lane keeps at least the minimum gap.
void expect_no_overlap(const TrafficSim& sim, float min_gap) {
  std::map<int, std::vector<int>> by_lane;
  for (int i = 0; i < sim.count(); ++i) by_lane[sim.lane(i)].push_back(i);
  for (auto& [lane, ids] : by_lane) {
    std::sort(ids.begin(), ids.end(), [&](int a, int b) { return sim.distance(a) < sim.distance(b); });
    for (std::size_t k = 1; k < ids.size(); ++k) {
      float gap = sim.distance(ids[k]) - sim.half_length(ids[k]) - sim.distance(ids[k - 1]) -
                  sim.half_length(ids[k - 1]);
      ASSERT_GE(gap, min_gap - 1e-3f) << "lane " << lane;
    }
  }
}

TEST(LaneNetwork, GridLanesAllLeadSomewhereAndKeepRight) {
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 2));
  int road_lanes = 0;
  for (int i = 0; i < net.lane_count(); ++i) {
    const Lane& l = net.lane(i);
    EXPECT_GT(l.length, 1.0f);
    ASSERT_GT(l.next_count, 0) << "lane " << i << " leads nowhere";
    for (int n : net.next(i)) EXPECT_NE(net.lane(n).is_connector(), l.is_connector());
    if (!l.is_connector()) ++road_lanes;
  }
  EXPECT_EQ(road_lanes, 12 * 4);
  // Road 0 runs along +x from junction 0: its forward lanes lie on the right (-z side).
  int seg = 0;
  Vec3 dir;
  for (int lane : net.road_lanes(0, 0)) {
    Vec3 p = net.point_at(lane, 10.0f, seg, dir);
    EXPECT_LT(p.z, 0.0f);
    EXPECT_GT(dir.x, 0.99f);
  }
  for (int lane : net.road_lanes(0, 2)) EXPECT_GT(net.point_at(lane, 10.0f, seg, dir).z, 0.0f);
  // Lane 0 is the kerbside one, outside lane 1.
  float kerb = net.point_at(net.road_lanes(0, 0).at(0), 10.0f, seg, dir).z;
  float inner = net.point_at(net.road_lanes(0, 1).at(0), 10.0f, seg, dir).z;
  EXPECT_NEAR(kerb, -5.25f, 1e-3f);
  EXPECT_NEAR(inner, -1.75f, 1e-3f);
}

TEST(LaneNetwork, BadRoadsAreLeftOut) {
  TrafficMap map = straight_map(100.0f);
  TrafficRoad degenerate;
  degenerate.points = {Vec3(5, 0, 5), Vec3(5, 0, 5)};
  TrafficRoad no_lanes = map.roads[0];
  no_lanes.lanes_forward = no_lanes.lanes_backward = 0;
  TrafficRoad bad_junction = map.roads[0];
  bad_junction.from = 99;
  bad_junction.to = -7;
  map.roads.insert(map.roads.end(), {degenerate, no_lanes, bad_junction, TrafficRoad{}});
  LaneNetwork net = LaneNetwork::build(map);
  EXPECT_TRUE(net.road_lanes(1, -1).empty());
  EXPECT_TRUE(net.road_lanes(2, -1).empty());
  EXPECT_EQ(net.road_lanes(3, -1).size(), 2u);
  EXPECT_TRUE(net.road_lanes(4, -1).empty());
}

TEST(LaneNetwork, JunctionPathsThatCrossConflictBothWaysAndFarCornersDoNot) {
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 1));
  const int centre = 4;  // four approaches
  std::vector<int> paths;
  for (int i = 0; i < net.lane_count(); ++i)
    if (net.lane(i).junction == centre) paths.push_back(i);
  auto conflicts = [&](int a, int b) {
    auto c = net.conflicts(a);
    return std::find(c.begin(), c.end(), b) != c.end();
  };
  auto dir_in = [&](int lane) {
    auto p = net.points(lane);
    return glm::normalize(Vec2(p[1].x - p[0].x, p[1].z - p[0].z));
  };
  int crossings = 0, far_corners = 0;
  for (int a : paths)
    for (int b : paths) {
      if (a == b) continue;
      const Lane &la = net.lane(a), &lb = net.lane(b);
      EXPECT_EQ(conflicts(a, b), conflicts(b, a)) << a << " " << b;
      if (la.from_lane == lb.from_lane) {
        EXPECT_FALSE(conflicts(a, b));  // they part from one start
      }
      const float across = glm::dot(dir_in(a), dir_in(b));
      if (la.turn == 0 && lb.turn == 0 && std::fabs(across) < 0.1f) {
        EXPECT_TRUE(conflicts(a, b)) << "straight on across each other";
        ++crossings;
      }
      if (la.turn == 1 && lb.turn == 1 && across < -0.9f) {
        EXPECT_FALSE(conflicts(a, b)) << "right turns at opposite corners";
        ++far_corners;
      }
    }
  EXPECT_EQ(crossings, 8);
  EXPECT_EQ(far_corners, 4);
}

TEST(TrafficSim, DeclinesWhenTheRoadIsFull) {
  LaneNetwork net = LaneNetwork::build(straight_map(60.0f));
  TrafficSim sim(net, 7);
  int spawned = 0;
  while (sim.spawn(-1, -1, 2.2f, {}, 0, 0) >= 0) ASSERT_LT(++spawned, 100);
  EXPECT_GE(spawned, 2);
  // Each lane is some 53 m long and a car needs 4.4 m plus 6 m clear on each side.
  EXPECT_LE(spawned, 2 * 4);
  EXPECT_EQ(sim.spawn(-1, -1, 2.2f, {}, 0, 0), -1);
  EXPECT_EQ(sim.spawn(0, 1, 2.2f, {}, 0, 0), -1);
  EXPECT_EQ(sim.count(), spawned);
  expect_no_overlap(sim, sim.params().spawn_clearance);
}

TEST(TrafficSim, ForcedRoadAndLaneAreKept) {
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 2));
  TrafficSim sim(net, 3);
  for (auto [road, lane] : {std::pair{4, 3}, {0, 0}, {11, 1}, {7, -1}}) {
    int i = sim.spawn(road, lane, 2.2f, {}, 0, 0);
    ASSERT_GE(i, 0);
    EXPECT_EQ(net.lane(sim.lane(i)).road, road);
    if (lane >= 0) {
      EXPECT_EQ(net.lane(sim.lane(i)).road_lane, lane);
    }
  }
  EXPECT_EQ(sim.spawn(99, -1, 2.2f, {}, 0, 0), -1);
  EXPECT_EQ(sim.spawn(0, 9, 2.2f, {}, 0, 0), -1);
}

TEST(TrafficSim, BusyGridNeverOverlapsAndKeepsMoving) {
  LaneNetwork net = LaneNetwork::build(grid_map(4, 90.0f, 2));
  TrafficSim sim(net, 11);
  for (int n = 0; n < 160; ++n) sim.spawn(-1, -1, n % 3 == 0 ? 2.6f : 2.1f, {}, 0, 0);
  ASSERT_GE(sim.count(), 150);
  float junction_speed = sim.params().junction_speed;
  double travelled = 0.0;
  std::vector<float> standing(sim.count(), 0.0f), longest_stand(sim.count(), 0.0f);
  for (int step = 0; step < 4000; ++step) {
    sim.step(dt, {});
    for (int i = 0; i < sim.count(); ++i) {
      travelled += sim.speed(i) * dt;
      // Waiting at a red light is what a light is for; any other wait counts.
      if (sim.speed(i) >= 0.5f) standing[i] = 0.0f;
      else if (sim.light(sim.lane(i)) != Light::red) standing[i] += dt;
      longest_stand[i] = std::max(longest_stand[i], standing[i]);
      if (net.lane(sim.lane(i)).is_connector()) {
        ASSERT_LE(sim.speed(i), junction_speed * 1.05f);
      }
    }
    expect_no_overlap(sim, sim.params().min_gap);
    // Across lanes too: crossing paths in a junction are taken in turn, so no two vehicles
    // ever come closer than side by side in neighbouring lanes.
    for (int a = 0; step % 5 == 0 && a < sim.count(); ++a)
      for (int b = a + 1; b < sim.count(); ++b) {
        Vec3 d = sim.position(a) - sim.position(b);
        ASSERT_GT(d.x * d.x + d.z * d.z, 2.5f * 2.5f) << "vehicles " << a << " and " << b << " at step " << step;
      }
    if (HasFatalFailure()) return;
  }
  // 80 s: a free-flowing fleet covers well over 100 m a vehicle; a gridlock far less.
  EXPECT_GT(travelled / sim.count(), 150.0);
  // Nobody waits long but for red lights.
  EXPECT_LT(*std::max_element(longest_stand.begin(), longest_stand.end()), 60.0f);
}

struct BusCase {
  const char* name;
  Vec3 bus_offset;  // from the car's spawn point: x across, z ahead
  Vec3 bus_forward;
  bool blocks;
};

class StopsForTheBus : public testing::TestWithParam<BusCase> {};

TEST_P(StopsForTheBus, OnlyWhenTheBusIsInItsPath) {
  const BusCase& c = GetParam();
  LaneNetwork net = LaneNetwork::build(straight_map(400.0f));
  TrafficSim sim(net, 5);
  int car = sim.spawn(0, 0, 2.2f, {}, 0, 0);
  ASSERT_GE(car, 0);
  // Put the car 20 m into the lane, the bus ahead of it.
  while (sim.distance(car) > 30.0f) {
    ASSERT_EQ(sim.remove(car), -1);
    car = sim.spawn(0, 0, 2.2f, {}, 0, 0);
  }
  Vec3 start = sim.position(car);
  Monitor bus{start + c.bus_offset, c.bus_forward};
  for (int step = 0; step < 1500; ++step) sim.step(dt, std::span(&bus, 1));
  float ahead = bus.position.z - sim.position(car).z;
  if (c.blocks) {
    EXPECT_EQ(sim.speed(car), 0.0f);
    float along = std::abs(c.bus_forward.z) * bus.half_length + std::abs(c.bus_forward.x) * bus.half_width;
    EXPECT_GE(ahead, along + sim.half_length(car) + sim.params().min_gap - 1e-3f);
    EXPECT_LE(ahead, along + sim.half_length(car) + 8.0f);  // it queues close behind, not far off
  } else {
    EXPECT_LT(ahead, 0.0f) << "the car should have driven past";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopsForTheBus,
    testing::Values(BusCase{"InLane", Vec3(0, 0, 60), Vec3(0, 0, 1), true},
                    BusCase{"Across", Vec3(2, 0, 60), Vec3(1, 0, 0), true},
                    BusCase{"Oncoming", Vec3(-3.5f, 0, 60), Vec3(0, 0, -1), false},
                    BusCase{"Behind", Vec3(0, 0, -15), Vec3(0, 0, 1), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrafficSim, SpawnsAroundMonitorsAndRecyclesFarOnes) {
  LaneNetwork net = LaneNetwork::build(grid_map(8, 100.0f, 1));
  TrafficSim sim(net, 9);
  Monitor bus{Vec3(100, 0, 100), Vec3(0, 0, 1)};
  std::span<const Monitor> monitors(&bus, 1);
  auto distance_to_bus = [&](int i) {
    Vec3 d = sim.position(i) - bus.position;
    return std::sqrt(d.x * d.x + d.z * d.z);
  };
  for (int n = 0; n < 40; ++n) ASSERT_GE(sim.spawn(-1, -1, 2.2f, monitors, 40.0f, 150.0f), 0);
  for (int i = 0; i < sim.count(); ++i) {
    EXPECT_GE(distance_to_bus(i), 40.0f);
    EXPECT_LE(distance_to_bus(i), 150.0f);
  }
  bus.position = Vec3(600, 0, 600);
  for (int step = 0; step < 20; ++step) {
    sim.recycle(monitors, 200.0f, 40.0f, 150.0f, 4);
    sim.step(dt, monitors);
  }
  for (int i = 0; i < sim.count(); ++i) EXPECT_LE(distance_to_bus(i), 160.0f);
  expect_no_overlap(sim, sim.params().min_gap);
}

}  // namespace
}  // namespace bl::traffic

namespace bl::traffic {
namespace {

using test::grid_map;
using test::straight_map;

constexpr float step_dt = 0.02f;

// The bus standing where traffic meets it: no vehicle's box ever reaches into the bus's or
// another vehicle's, wherever they meet.
struct MeetCase {
  const char* name;
  Vec3 bus_position;
  Vec3 bus_forward;
};

class NeverOverlaps : public testing::TestWithParam<MeetCase> {};

TEST_P(NeverOverlaps, WhereTrafficMeetsTheStandingBus) {
  const MeetCase& c = GetParam();
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 1));
  TrafficSim sim(net, 21);
  Monitor bus{c.bus_position, c.bus_forward};
  std::span<const Monitor> monitors(&bus, 1);
  for (int n = 0; n < 60; ++n) sim.spawn(-1, -1, n % 2 ? 2.6f : 2.2f, monitors, 0.0f, 1000.0f);
  ASSERT_GE(sim.count(), 30);
  for (int step = 0; step < 3000; ++step) {
    sim.recycle(monitors, 1000.0f, 20.0f, 1000.0f, 8);
    sim.step(step_dt, monitors);
    for (int a = 0; a < sim.count(); ++a) {
      ASSERT_LE(overlap_depth(sim.footprint(a), bus.footprint()), 0.0f) << "vehicle " << a << " at step " << step;
      for (int b = a + 1; b < sim.count(); ++b)
        ASSERT_LE(overlap_depth(sim.footprint(a), sim.footprint(b)), 0.0f)
            << "vehicles " << a << " and " << b << " at step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeverOverlaps,
    testing::Values(MeetCase{"InTheJunction", Vec3(100, 0, 100), glm::normalize(Vec3(1, 0, 1))},
                    MeetCase{"WhereATurnComesOut", Vec3(101.75f, 0, 112), Vec3(0, 0, 1)},
                    MeetCase{"AcrossTheRoad", Vec3(150, 0, 100), Vec3(0, 0, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// A road with two lanes each way; the bus stands in the kerbside lane, 200 m in.
struct HeldUp {
  LaneNetwork net = LaneNetwork::build(straight_map(400.0f, 2, 2));
  TrafficSim sim{net, 4};
  Monitor bus;
  int car = -1;
  float longest_step = 0.0f;  // m the car moved in one update: a jump means it was recycled

  explicit HeldUp(int road_lane) {
    car = sim.spawn(0, road_lane, 2.2f, {}, 0, 0);
    while (car >= 0 && sim.distance(car) > 120.0f) {
      sim.remove(car);
      car = sim.spawn(0, road_lane, 2.2f, {}, 0, 0);
    }
    int seg = 0;
    Vec3 dir;
    bus.position = net.point_at(sim.lane(car), 200.0f, seg, dir);
    bus.forward = dir;
  }
  void run(float seconds) {
    for (int n = 0; n < static_cast<int>(seconds / step_dt); ++n) {
      const Vec3 before = sim.position(car);
      sim.recycle(std::span(&bus, 1), 1000.0f, 40.0f, 1000.0f, 8);
      sim.step(step_dt, std::span(&bus, 1));
      longest_step = std::max(longest_step, glm::length(sim.position(car) - before));
    }
  }
  float ahead_of_bus() const { return glm::dot(sim.position(car) - bus.position, bus.forward); }
};

TEST(TrafficSim, AHeldUpVehicleChangesIntoTheFreeLaneAndPassesTheBus) {
  HeldUp road(0);
  ASSERT_GE(road.car, 0);
  bool inner_lane = false;
  for (int s = 0; s < 40 && road.ahead_of_bus() < 10.0f; ++s) {
    road.run(1.0f);
    inner_lane = inner_lane || road.net.lane(road.sim.lane(road.car)).road_lane == 1;
  }
  EXPECT_GT(road.ahead_of_bus(), 10.0f) << "it went round the bus";
  EXPECT_LT(road.longest_step, 1.0f) << "it drove round, rather than giving up and being moved";
  EXPECT_TRUE(inner_lane);
}

// A vehicle with no way round gives up, but stands where it is while the driver can see it;
// once the bus has gone on far enough ahead (the car is out of its view, or behind the camera
// that follows it) the next recycle moves it elsewhere. Where the bus stays, the car is moved
// only after standing far longer: a standoff nothing else resolves.
struct GiveUpCase {
  const char* name;
  float bus_moves_on;  // m along the road once the car has given up
};

class GivesUpOutOfSight : public testing::TestWithParam<GiveUpCase> {};

TEST_P(GivesUpOutOfSight, StandsInSightAndIsMovedOnceOutOfIt) {
  HeldUp road(0);
  ASSERT_GE(road.car, 0);
  // Another vehicle stands beside the bus's lane for good: the inner lane is no way round.
  TrafficSim& sim = road.sim;
  const Vec3 side = Vec3(-3.5f, 0, 0) * std::copysign(1.0f, road.bus.forward.z);
  std::array<Monitor, 2> both{road.bus, Monitor{road.bus.position + side, road.bus.forward}};
  auto update = [&] {
    const Vec3 before = sim.position(road.car);
    sim.recycle(both, 1000.0f, 40.0f, 1000.0f, 8);
    sim.step(step_dt, both);
    for (const Monitor& m : both) EXPECT_LE(overlap_depth(sim.footprint(road.car), m.footprint()), 0.0f);
    return glm::length(sim.position(road.car) - before);
  };
  // It drives up, gives up, and stands on in sight until just short of the longer limit.
  const DrivingParams& P = sim.params();
  for (int n = 0; n < static_cast<int>(60.0f / step_dt) && sim.stuck_time(road.car) < P.give_up_in_sight_after - 0.5f; ++n)
    ASSERT_LT(update(), 1.0f) << "moved while in sight, after standing " << sim.stuck_time(road.car) << " s";
  ASSERT_GE(sim.stuck_time(road.car), P.give_up_after) << "it stood all along, having given up";

  for (Monitor& m : both) m.position += m.forward * GetParam().bus_moves_on;
  bool moved = false;
  for (int n = 0; n < static_cast<int>(2.0f / step_dt) && !moved; ++n) moved = update() > 20.0f;
  EXPECT_TRUE(moved) << "moved elsewhere";
  Vec3 d = sim.position(road.car) - both[0].position;
  EXPECT_GE(std::sqrt(d.x * d.x + d.z * d.z), 40.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, GivesUpOutOfSight,
                         testing::Values(GiveUpCase{"BehindTheCamera", 15.0f}, GiveUpCase{"FarAway", 50.0f},
                                         GiveUpCase{"BusStaysPut", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bus stands just past a junction without lights, on the road a car at the line wants to
// turn into. The car waits there for the bus, in sight and so where it is; a car on a path
// across its turn still gets through, rather than being held at its line for as long as the
// bus stands (the bus may be waiting for that very car).
TEST(TrafficSim, AVehicleWaitingForTheBusAtAJunctionLetsThePathsAcrossFlow) {
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 1));
  TrafficSim sim(net, 5);
  const int north = 8, east = 7;  // the roads from the centre junction (100, 100) north and east
  const int bus_lane = net.road_lanes(east, 0).at(0);
  Monitor bus{Vec3(112, 0, 98.25f), Vec3(1, 0, 0)};
  std::span<const Monitor> monitors(&bus, 1);
  // A car coming south near the line, turning left into the bus's lane.
  auto spawn_until = [&](int road, auto fits) {
    for (int tries = 0; tries < 200; ++tries) {
      int i = sim.spawn(road, 1, 2.2f, {}, 0, 0);
      if (i < 0 || fits(i)) return i;
      sim.remove(i);
    }
    return -1;
  };
  const int waiting = spawn_until(north, [&](int i) {
    int next = sim.next_lane(i);
    return sim.distance(i) > 70.0f && next >= 0 && net.next(next)[0] == bus_lane;
  });
  ASSERT_GE(waiting, 0);
  const int turn = sim.next_lane(waiting);
  // A car coming west, farther back, on a path across that turn.
  const int across = spawn_until(east, [&](int i) {
    auto c = net.conflicts(sim.next_lane(i));
    return sim.distance(i) < 40.0f && std::find(c.begin(), c.end(), turn) != c.end();
  });
  ASSERT_GE(across, 0);
  const int across_road = sim.lane(across);

  const Vec3 waiting_at = sim.position(waiting);
  bool through = false;
  for (int n = 0; n < static_cast<int>(30.0f / step_dt) && !through; ++n) {
    sim.recycle(monitors, 1000.0f, 40.0f, 1000.0f, 8);
    sim.step(step_dt, monitors);
    const int lane = sim.lane(across);
    through = lane != across_road && !net.lane(lane).is_connector();
  }
  EXPECT_TRUE(through) << "the car across was let through";
  EXPECT_EQ(sim.lane(waiting), net.lane(turn).from_lane) << "the waiting car stayed at its line, in sight";
  EXPECT_LT(glm::length(sim.position(waiting) - waiting_at), 25.0f);
}

TEST(TrafficLights, ApproachesAcrossEachOtherNeverHaveGreenTogether) {
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 2));
  const int centre = 4;  // four wide approaches
  ASSERT_EQ(net.junction(centre).phases, 2);
  EXPECT_EQ(net.junction(0).phases, 0) << "a corner has two approaches: no lights";
  std::vector<int> into;  // one lane of each approach
  for (int l = 0; l < net.lane_count(); ++l)
    if (net.lane(l).end_junction == centre && net.beside(l, -1) < 0) into.push_back(l);
  ASSERT_EQ(into.size(), 4u);
  TrafficSim sim(net, 1);
  std::map<int, float> green_time;
  float all_red = 0.0f;
  for (int n = 0; n < 3000; ++n) {  // 60 s
    sim.step(step_dt, {});
    int green_groups = 0, open = 0;
    std::set<int> groups;
    for (int l : into) {
      Light light = sim.light(l);
      if (light != Light::red) groups.insert(net.lane(l).signal_group), ++open;
      if (light == Light::green) green_time[l] += step_dt;
    }
    green_groups = static_cast<int>(groups.size());
    ASSERT_LE(green_groups, 1) << "crossing approaches open together at " << sim.time() << " s";
    if (open == 0) all_red += step_dt;
  }
  for (int l : into) EXPECT_GT(green_time[l], sim.params().green) << "every approach gets its green";
  EXPECT_GT(all_red, sim.params().all_red) << "all red between the phases";
}

TEST(TrafficSim, VehiclesShowTheirTurnBeforeTheyTakeIt) {
  LaneNetwork net = LaneNetwork::build(grid_map(3, 100.0f, 1));
  TrafficSim sim(net, 8);
  for (int n = 0; n < 30; ++n) sim.spawn(-1, -1, 2.2f, {}, 0, 0);
  int turning = 0, signalling = 0;
  for (int n = 0; n < 1500; ++n) {
    sim.step(step_dt, {});
    for (int i = 0; i < sim.count(); ++i) {
      const Lane& lane = net.lane(sim.lane(i));
      if (!lane.is_connector() || lane.turn == 0 || lane.turn == 2) continue;
      ++turning;
      signalling += sim.indicator(i) == (lane.turn == 1 ? 1 : -1);
    }
  }
  ASSERT_GT(turning, 0);
  EXPECT_EQ(signalling, turning);
}

}  // namespace
}  // namespace bl::traffic
