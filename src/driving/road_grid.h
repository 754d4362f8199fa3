#pragma once
// The roads of a map filed by the squares of the ground their segments cross, so the roads near
// a point are found without looking at every road.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/traffic.h"

namespace bl {

class RoadGrid {
 public:
  // Files every road with lanes and at least two points, in squares of `cell` metres.
  RoadGrid(const TrafficMap& map, float cell);

  // Calls `visit(road)` once for each road filed in the squares round `p` (on the ground plane),
  // ring by ring outward, while a ring's squares may still hold a point nearer than `reach()`.
  template <class Visit, class Reach>
  void around(Vec2 p, Visit visit, Reach reach) const;

 private:
  int column(float x) const;
  int row(float z) const;
  const std::vector<int>& square(int c, int r) const { return squares_[static_cast<std::size_t>(r * columns_ + c)]; }
  // Whether `road` has been visited since the last call to begin_visit().
  bool seen(int road) const;

  Vec2 origin_{0, 0};
  float cell_ = 1.0f;
  int columns_ = 0, rows_ = 0;
  std::vector<std::vector<int>> squares_;  // row by row, each square's roads in road order
  mutable std::vector<unsigned> seen_;     // per road: the visit that last met it
  mutable unsigned visit_ = 0;
};

template <class Visit, class Reach>
void RoadGrid::around(Vec2 p, Visit visit, Reach reach) const {
  if (squares_.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
  ++visit_;
  const int pc = column(p.x), pr = row(p.y);
  auto look = [&](int c, int r) {
    for (int road : square(c, r))
      if (!seen(road)) visit(road);
  };
  // From the first ring that meets the grid to the last.
  const int first = std::max(std::max(-pc, pc - (columns_ - 1)), std::max(-pr, pr - (rows_ - 1)));
  const int last = std::max(std::max(pc, columns_ - 1 - pc), std::max(pr, rows_ - 1 - pr));
  for (int k = std::max(first, 0); k <= last; ++k) {
    // Every point of a square k rings out is at least k - 1 squares away.
    if (static_cast<float>(k - 1) * cell_ > reach()) return;
    const int c0 = std::max(pc - k, 0), c1 = std::min(pc + k, columns_ - 1);
    for (int r = std::max(pr - k, 0); r <= std::min(pr + k, rows_ - 1); ++r) {
      if (r == pr - k || r == pr + k) {
        for (int c = c0; c <= c1; ++c) look(c, r);
      } else {
        if (pc - k >= 0) look(pc - k, r);
        if (pc + k <= columns_ - 1) look(pc + k, r);
      }
    }
  }
}

}  // namespace bl
