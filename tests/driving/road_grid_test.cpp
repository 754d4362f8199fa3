// The road grid finds, for any point, every road that may be the nearest one, and only roads
// that can be driven.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "driving/road_grid.h"

namespace bl {
namespace {

// Measures by brute force, in the ground plane of x and z, how far a point is from each road, and
// holds the grid's answers against that. The test feeds one map, grid points and special points to
// the grid, collects the visited road numbers in a multiset so repeats show, and compares them
// with the measured nearest distance. Each segment's projection is clamped to its ends; the small
// floor on the divisor keeps two equal points from dividing by zero, and a road of one point gives
// the largest float.
float distance_to_road(const TrafficRoad& road, Vec2 p) {
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 1; i < road.points.size(); ++i) {
    const Vec2 a(road.points[i - 1].x, road.points[i - 1].z), b(road.points[i].x, road.points[i].z);
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}

TEST(RoadGrid, EveryPointFindsItsNearestRoadsWhereverItIs) {
  TrafficMap map;
  map.roads = {
      {"west-east", -1, -1, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}},
      {"south-north", -1, -1, {{100, 0, -100}, {100, 0, 100}}},
      {"diagonal", -1, -1, {{-50, 0, -50}, {250, 0, 230}}},
      {"short", -1, -1, {{150, 0, 60}, {151, 0, 61}}},
      {"no lanes", -1, -1, {{0, 0, 50}, {200, 0, 50}}, 0, 0},
      {"one point", -1, -1, {{60, 0, 60}}},
  };
  const RoadGrid grid(map, 40.0f);
  std::vector<Vec2> points;
  for (float x = -130.0f; x <= 330.0f; x += 17.3f)
    for (float z = -170.0f; z <= 290.0f; z += 13.1f) points.emplace_back(x, z);
  // On the squares' edges, at a road's end, and far away.
  for (Vec2 p : {Vec2(40.0f - 50.0f, 0.0f), Vec2(80.0f - 50.0f, 80.0f - 50.0f), Vec2(200.0f, 0.0f), Vec2(151.0f, 61.0f),
                 Vec2(5e4f, -3e4f), Vec2(-1e9f, 1e9f)})
    points.push_back(p);

  for (Vec2 p : points) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
    float nearest = std::numeric_limits<float>::max();
    // Stops at 4 because roads 4 (zero lanes) and 5 (one point) must not set the nearest distance.
    for (std::size_t r = 0; r < 4; ++r) nearest = std::min(nearest, distance_to_road(map.roads[r], p));
    std::multiset<int> visited;
    grid.around(p, [&](int road) { visited.insert(road); }, [&] { return nearest + 0.01f; });
    // Near ties count as nearest too. The tolerance grows with distance because floats get coarse:
    // at (-1e9, 1e9) it is about 1.4e5, so all four drivable roads are expected.
    for (int r = 0; r < 4; ++r)
      if (distance_to_road(map.roads[static_cast<std::size_t>(r)], p) <= nearest * 1.0001f + 1e-3f) {
        EXPECT_EQ(visited.count(r), 1u) << map.roads[static_cast<std::size_t>(r)].name;
      }
    EXPECT_EQ(visited.count(4) + visited.count(5), 0u) << "a road that cannot be driven";
    for (int r : visited) EXPECT_EQ(visited.count(r), 1u) << "visited twice";
  }

  std::set<int> none;
  // The limit of 1e30 rules nothing out, so an empty result comes from the NaN point itself.
  grid.around(Vec2(std::nanf(""), 0.0f), [&](int road) { none.insert(road); }, [] { return 1e30f; });
  EXPECT_TRUE(none.empty());
  const RoadGrid empty(TrafficMap{}, 40.0f);
  empty.around(Vec2(0.0f), [&](int road) { none.insert(road); }, [] { return 1e30f; });
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace bl
