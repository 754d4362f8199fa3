// Routes over the shipped city to each level's targets, in the order a player meets them.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/route_planner.h"
#include "engine/log.h"
#include "scenes/level_file.h"
#include "scenes/world_file.h"

namespace bl {
namespace {

Vec3 flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

// The level's targets in driving order: gates in course order, the stop, then the finish.
// Each with the heading the bus passes it in (the zone's or gate's own yaw).
struct Target {
  Vec3 at, heading;
};
void collect_targets(const LevelObject& o, Vec3 parent, std::vector<Target>& gates, std::vector<Target>& stops,
                     std::vector<Target>& finish) {
  const Target t{parent + o.position, forward_of(euler_deg(0, o.rotation.y, 0))};
  for (const LevelComponent& c : o.components)
    if (c.class_name == "checkPoint_course") gates.push_back(t);
  if (o.kind == LevelObjectKind::Zone && o.tag == "park") stops.push_back(t);
  if (o.kind == LevelObjectKind::Zone && o.tag == "finish") finish.push_back(t);
  for (const LevelObject& c : o.children) collect_targets(c, t.at, gates, stops, finish);
}

// Metres along the autopilot's points between the ones nearest `a` and `b`: how far the level's
// own drive goes between two targets.
float autopilot_length(const LevelFile& level, Vec3 from, Vec3 a, Vec3 b) {
  std::vector<Vec3> pts{flat(from)};
  for (const AutopilotPoint& p : level.autopilot) pts.push_back(flat(p.position));
  auto nearest = [&](Vec3 q, std::size_t after) {
    std::size_t best = after;
    for (std::size_t i = after; i < pts.size(); ++i)
      if (glm::length(pts[i] - flat(q)) < glm::length(pts[best] - flat(q))) best = i;
    return best;
  };
  std::size_t i = nearest(a, 0), j = nearest(b, i);
  float len = 0;
  for (std::size_t k = i + 1; k <= j; ++k) len += glm::length(pts[k] - pts[k - 1]);
  return len;
}

TEST(RoutePlanner, EveryLevelsTargetsHaveAStreetRouteNoLongerThanTheLevelsOwn) {
  EngineLog log(EngineLog::Options{false, true, {}});
  auto world = load_world_file(default_world_path(), log);
  ASSERT_TRUE(world);
  RoutePlanner planner(world->roads);
  int within_1_5 = 0, legs = 0;
  for (int n = 1; n <= 20; ++n) {
    auto level = load_level_file(level_path(n), log);
    ASSERT_TRUE(level) << n;
    std::vector<Target> gates, stops, finish, order;
    collect_targets(level->environment, Vec3(0), gates, stops, finish);
    order = gates;
    order.insert(order.end(), stops.begin(), stops.end());
    order.insert(order.end(), finish.begin(), finish.end());
    ASSERT_FALSE(order.empty()) << n;
    Vec3 at = level->start_position;
    Vec3 heading = forward_of(euler_deg(0, level->start_yaw, 0));
    for (const auto& [target, passing] : order) {
      SCOPED_TRACE("level " + std::to_string(n));
      auto r = planner.route(at, heading, target);
      ASSERT_TRUE(r);
      ASSERT_GE(r->points.size(), 2u);
      const float straight = glm::length(flat(target - at));
      EXPECT_GE(r->length, straight - 0.01f);
      EXPECT_LE(r->length, autopilot_length(*level, level->start_position, at, target) * 1.1f + 30.0f)
          << "longer than the level's own drive";
      ++legs;
      if (r->length <= 1.5f * straight) ++within_1_5;
      heading = passing;
      at = target;
    }
  }
  // On a grid a corner costs up to 1.41x the straight line; only legs that must go round a
  // block or start with a turn go beyond 1.5x.
  EXPECT_GE(within_1_5 * 10, legs * 9) << within_1_5 << " of " << legs;
}

// A planner keeps what it found for the last route to start the next search near it: a bus
// replanning as it drives must get the routes a fresh planner gives.
TEST(RoutePlanner, ReplanningAsTheBusDrivesGivesTheRoutesAFreshPlannerGives) {
  EngineLog log(EngineLog::Options{false, true, {}});
  auto world = load_world_file(default_world_path(), log);
  ASSERT_TRUE(world);
  RoutePlanner replanning(world->roads);
  for (int n : {1, 3, 12}) {
    auto level = load_level_file(level_path(n), log);
    ASSERT_TRUE(level) << n;
    std::vector<Target> targets, stops, finish;
    collect_targets(level->environment, Vec3(0), targets, stops, finish);
    targets.insert(targets.end(), stops.begin(), stops.end());
    targets.insert(targets.end(), finish.begin(), finish.end());
    ASSERT_FALSE(targets.empty()) << n;
    Vec3 at = level->start_position, heading = forward_of(euler_deg(0, level->start_yaw, 0));
    for (const AutopilotPoint& p : level->autopilot) {
      for (const Target& target : targets) {
        SCOPED_TRACE("level " + std::to_string(n));
        const auto r = replanning.route(at, heading, target.at);
        const auto fresh = RoutePlanner(world->roads).route(at, heading, target.at);
        ASSERT_EQ(r.has_value(), fresh.has_value());
        if (!r) continue;
        EXPECT_EQ(r->points, fresh->points);
        EXPECT_EQ(r->length, fresh->length);
      }
      if (glm::length(flat(p.position - at)) > 0.5f) heading = glm::normalize(flat(p.position - at));
      at = p.position;
    }
  }
}

TEST(RoutePlanner, FollowsTheStreetsRoundACornerAndPrefersTheWayTheBusFaces) {
  // Two roads meeting at a right angle: A(0,0) - B(100,0) - C(100,100).
  TrafficMap map;
  map.junctions = {{{0, 0, 0}}, {{100, 0, 0}}, {{100, 0, 100}}};
  map.roads = {{"AB", 0, 1, {{0, 0, 0}, {100, 0, 0}}}, {"BC", 1, 2, {{100, 0, 0}, {100, 0, 100}}}};
  RoutePlanner planner(map);
  auto r = planner.route({50, 0, 2}, {1, 0, 0}, {98, 0, 60});
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->length, 2 + 50 + 60 + 2, 1.0f);
  ASSERT_GE(r->points.size(), 4u);
  EXPECT_NEAR(r->points[2].x, 100, 0.01f) << "through the corner";

  auto ahead = planner.route({50, 0, 0}, {1, 0, 0}, {70, 0, 0});
  auto behind = planner.route({50, 0, 0}, {1, 0, 0}, {30, 0, 0});
  ASSERT_TRUE(ahead && behind);
  EXPECT_NEAR(ahead->length, 20, 0.01f);
  EXPECT_NEAR(behind->length, 50 + 70, 0.01f) << "on to the junction and back rather than turning on the spot";

  map.roads[0].lanes_backward = 0;  // one way, A to B
  auto one_way = RoutePlanner(map).route({50, 0, 0}, {1, 0, 0}, {30, 0, 0});
  EXPECT_FALSE(one_way) << "no legal way back on a one-way dead end";
  EXPECT_FALSE(RoutePlanner(TrafficMap{}).route({0, 0, 0}, {0, 0, 1}, {10, 0, 0}));
}

}  // namespace
}  // namespace bl
