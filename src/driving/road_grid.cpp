/*
 * Measures the ground the usable roads cover, divides it into squares and files each road's index
 * under the squares its segments may touch. The search in around() then turns a point into a
 * square with column() and row(), and uses seen() to skip roads it has already met.
 */
#include "driving/road_grid.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {
// Segments are filed a little wide, so rounding at a square's edge never hides one.
constexpr float filing_slack = 0.05f;  // m
}  // namespace

RoadGrid::RoadGrid(const TrafficMap& map, float cell) : cell_(std::max(cell, 1.0f)) {
  auto usable = [](const TrafficRoad& road) {
    return road.points.size() >= 2 && road.lanes_forward + road.lanes_backward > 0;
  };
  bool any = false;
  Vec2 lo(0), hi(0);
  for (const TrafficRoad& road : map.roads) {
    if (!usable(road)) continue;
    for (const Vec3& q : road.points) {
      const Vec2 g(q.x, q.z);
      lo = any ? glm::min(lo, g) : g;
      hi = any ? glm::max(hi, g) : g;
      any = true;
    }
  }
  // Sized for unusable roads too, since a road's index in the map is its index here.
  seen_.assign(map.roads.size(), 0);
  if (!any) return;
  origin_ = lo - Vec2(filing_slack);
  // column() and row() measure from origin_, so it must be set first.
  columns_ = column(hi.x + filing_slack) + 1;
  rows_ = row(hi.y + filing_slack) + 1;
  squares_.resize(static_cast<std::size_t>(columns_ * rows_));
  for (std::size_t ri = 0; ri < map.roads.size(); ++ri) {
    const TrafficRoad& road = map.roads[ri];
    if (!usable(road)) continue;
    const int id = static_cast<int>(ri);
    for (std::size_t i = 1; i < road.points.size(); ++i) {
      const Vec2 a(road.points[i - 1].x, road.points[i - 1].z), b(road.points[i].x, road.points[i].z);
      const Vec2 s_lo = glm::min(a, b) - Vec2(filing_slack), s_hi = glm::max(a, b) + Vec2(filing_slack);
      for (int r = std::max(row(s_lo.y), 0); r <= std::min(row(s_hi.y), rows_ - 1); ++r)
        for (int c = std::max(column(s_lo.x), 0); c <= std::min(column(s_hi.x), columns_ - 1); ++c) {
          std::vector<int>& roads = squares_[static_cast<std::size_t>(r * columns_ + c)];
          // Roads are filed in index order, so a repeat from an earlier segment can only be the
          // last entry.
          if (roads.empty() || roads.back() != id) roads.push_back(id);
        }
    }
  }
}

// Kept to a range an int holds, whatever the point.
int RoadGrid::column(float x) const { return static_cast<int>(std::clamp(std::floor((x - origin_.x) / cell_), -1e6f, 1e6f)); }
int RoadGrid::row(float z) const { return static_cast<int>(std::clamp(std::floor((z - origin_.y) / cell_), -1e6f, 1e6f)); }

// Asking also marks the road, so a second call within one visit_ returns true.
bool RoadGrid::seen(int road) const {
  unsigned& mark = seen_[static_cast<std::size_t>(road)];
  if (mark == visit_) return true;
  mark = visit_;
  return false;
}

}  // namespace bl
