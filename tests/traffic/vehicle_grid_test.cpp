// The vehicle grid against a plain search: the same vehicles near every point, whatever the
// signs of the coordinates, after vehicles move between cells or stand, and after the count
// changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "packages/traffic/vehicle_grid.h"

namespace bl::traffic {
namespace {

std::set<int> near_by_search(const std::vector<Vec3>& positions, Vec3 p) {
  auto cell = [](float x) { return static_cast<int>(std::floor(x / VehicleGrid::cell_size)); };
  std::set<int> found;
  for (int k = 0; k < static_cast<int>(positions.size()); ++k)
    if (std::abs(cell(positions[k].x) - cell(p.x)) <= 1 && std::abs(cell(positions[k].z) - cell(p.z)) <= 1)
      found.insert(k);
  return found;
}

std::vector<std::uint32_t> cells_of(const std::vector<Vec3>& positions) {
  std::vector<std::uint32_t> cells;
  for (Vec3 p : positions) cells.push_back(VehicleGrid::cell_of(p));
  return cells;
}

std::set<int> near_by_grid(const VehicleGrid& grid, Vec3 p, float reach = VehicleGrid::cell_size) {
  std::set<int> found;
  grid.any_near(p, reach, [&](int k) { return !found.insert(k).second; });  // stops on a repeat
  return found;
}

TEST(VehicleGrid, FindsWhatAPlainSearchFinds) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-60.0f, 60.0f), step(-3.0f, 3.0f);
  std::vector<Vec3> positions(300);
  for (auto& p : positions) p = Vec3(coord(rng), 0.0f, coord(rng));
  VehicleGrid grid;
  for (int update = 0; update < 6; ++update) {
    if (update == 3) positions.resize(120);  // vehicles removed: indices refiled
    if (update == 4) positions.emplace_back(-0.01f, 0.0f, 12.0f);  // on cell borders
    if (update == 5) positions[7] = Vec3(500.0f, 0.0f, -500.0f);   // a jump across the city
    grid.rebuild(cells_of(positions));
    for (int q = 0; q < 60; ++q) {
      Vec3 p(coord(rng), 0.0f, coord(rng));
      if (q == 0) p = positions[7];
      const std::set<int> all = near_by_search(positions, p);
      ASSERT_EQ(near_by_grid(grid, p), all) << "update " << update << ", query " << q;
      // A shorter reach looks at fewer cells, but still at every vehicle within it.
      for (float reach : {0.5f, 4.0f, 9.0f}) {
        const std::set<int> some = near_by_grid(grid, p, reach);
        for (int k = 0; k < static_cast<int>(positions.size()); ++k) {
          const Vec3 d = positions[k] - p;
          if (std::abs(d.x) <= reach && std::abs(d.z) <= reach) {
            ASSERT_TRUE(some.count(k)) << "reach " << reach;
          }
        }
        ASSERT_TRUE(std::includes(all.begin(), all.end(), some.begin(), some.end()));
      }
    }
    if (update == 1) continue;  // nothing moves: the grid stands as it was
    for (auto& p : positions) p += Vec3(step(rng), 0.0f, step(rng));
  }
}

TEST(VehicleGrid, EmptyAndStoppedEarly) {
  VehicleGrid grid;
  EXPECT_FALSE(grid.any_near(Vec3(0, 0, 0), 1.0f, [](int) { return true; }));  // never built
  grid.rebuild({});
  EXPECT_FALSE(grid.any_near(Vec3(0, 0, 0), 1.0f, [](int) { return true; }));
  std::vector<Vec3> two{Vec3(1, 0, 1), Vec3(2, 0, 2)};
  grid.rebuild(cells_of(two));
  int calls = 0;
  EXPECT_TRUE(grid.any_near(Vec3(0, 0, 0), 5.0f, [&](int) { return ++calls == 1; }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace bl::traffic
