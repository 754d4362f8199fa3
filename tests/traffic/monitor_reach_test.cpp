// The monitors' masks against a plain search: every monitor within reach of a vehicle is in
// its mask, however the vehicle and the monitors have moved since the mask was kept.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "packages/traffic/monitor_reach.h"
#include "packages/traffic/traffic_sim.h"

namespace bl::traffic {
namespace {

constexpr float reach = 70.0f;

void expect_holds_every_one_in_reach(const MonitorReach& near, const std::vector<Monitor>& monitors, Vec3 p,
                                     std::uint64_t mask, int update) {
  std::vector<bool> listed(monitors.size(), false);
  near.any_of(mask, [&](int k) {
    listed[static_cast<std::size_t>(k)] = true;
    return false;
  });
  for (std::size_t k = 0; k < monitors.size(); ++k) {
    const Monitor& m = monitors[k];
    const Vec3 d = m.position - p;
    if (glm::length(Vec2(d.x, d.z)) <= reach + m.half_length + m.half_width) {
      ASSERT_TRUE(listed[k]) << "monitor " << k << ", update " << update;
    }
  }
}

TEST(MonitorReach, MasksHoldEveryMonitorInReachAsBothMove) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-300.0f, 300.0f), heading(0.0f, 6.2832f), wobble(-0.05f, 0.05f);
  std::vector<Monitor> monitors(7);
  for (Monitor& m : monitors) m.position = Vec3(coord(rng), 0.0f, coord(rng));
  // Vehicles drive straight on at 1.2 m an update, and now and then one is put elsewhere.
  std::vector<Vec3> vehicles(400), velocity(vehicles.size());
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    vehicles[i] = Vec3(coord(rng), 0.0f, coord(rng));
    const float a = heading(rng);
    velocity[i] = 1.2f * Vec3(std::cos(a), 0.0f, std::sin(a));
  }
  std::vector<MonitorReach::Kept> kept(vehicles.size());
  MonitorReach near;
  for (int update = 0; update < 400; ++update) {
    if (update == 100) monitors.resize(5);                    // a parked car gone
    if (update == 150) monitors.push_back({Vec3(0, 0, 0)});   // and another one there
    if (update == 200) monitors[2].half_length = 40.0f;       // a much longer box in its place
    if (update == 350) monitors.resize(70);                   // more than a mask holds
    // The first monitor drives like the bus for a while, then stands at a stop; the others
    // stand but for a little wobble.
    if (update % 100 < 30) monitors[0].position += Vec3(2.0f, 0.0f, wobble(rng));
    for (Monitor& m : monitors) m.position += Vec3(wobble(rng), 0.0f, wobble(rng));
    near.rebuild(monitors, reach);
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
      vehicles[i] += velocity[i];
      if (i == static_cast<std::size_t>(update) % vehicles.size()) vehicles[i] = Vec3(coord(rng), 0.0f, coord(rng));
      const std::uint64_t mask = near.near(vehicles[i], kept[i]);
      expect_holds_every_one_in_reach(near, monitors, vehicles[i], mask, update);
    }
  }
}

TEST(MonitorReach, AnyOfStopsAtTheFirstTrue) {
  MonitorReach near;
  std::vector<Monitor> monitors{{Vec3(0, 0, 0)}, {Vec3(5, 0, 0)}, {Vec3(900, 0, 0)}};
  near.rebuild(monitors, reach);
  MonitorReach::Kept kept;
  const std::uint64_t mask = near.near(Vec3(1, 0, 0), kept);
  EXPECT_EQ(mask, 0b011u);
  std::vector<int> seen;
  EXPECT_TRUE(near.any_of(mask, [&](int k) {
    seen.push_back(k);
    return k == 0;
  }));
  EXPECT_EQ(seen, std::vector<int>{0});
  near.rebuild({}, reach);
  EXPECT_FALSE(near.any_of(near.near(Vec3(1, 0, 0), kept), [](int) { return true; }));
}

}  // namespace
}  // namespace bl::traffic
