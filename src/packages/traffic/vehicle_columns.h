#pragma once
// The per-vehicle state of the lane system, one array per property. Every column is listed
// once, in `each_column`, so adding, removing and reserving vehicles cannot miss one.
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace bl::traffic {

struct VehicleColumns {
  std::vector<int> lane;       // the lane driven on
  std::vector<int> next_lane;  // where it goes after this lane, -1 when it ends
  std::vector<int> segment;    // point_at's hint
  std::vector<int> reserved;   // the junction connector it holds, -1 for none
  std::vector<int> claim;      // a connector it has waited long for, -1 for none
  std::vector<float> s;        // distance along the lane
  std::vector<float> v;        // speed, m/s
  std::vector<float> accel;    // this update's acceleration, m/s^2
  std::vector<float> half_len;
  std::vector<float> half_width;
  std::vector<float> eagerness;  // its share of the speed limit
  std::vector<float> shift;      // sideways offset left from a lane change (+ right), m
  std::vector<float> waited;     // seconds stood at a junction's stop line
  std::vector<float> stuck;      // seconds stood behind something that is not a junction
  std::vector<Vec3> pos, dir;
  std::vector<std::int8_t> indicator;   // -1 left, 0 off, 1 right
  std::vector<std::uint8_t> blocked;    // held up by the bus or by a vehicle that is
  std::vector<std::uint8_t> teleported; // placed somewhere new since the body last moved

  template <class F>
  void each_column(F&& f) {
    f(lane), f(next_lane), f(segment), f(reserved), f(claim);
    f(s), f(v), f(accel), f(half_len), f(half_width), f(eagerness), f(shift), f(waited), f(stuck);
    f(pos), f(dir);
    f(indicator), f(blocked), f(teleported);
  }

  int size() const { return static_cast<int>(lane.size()); }
  void push_back() {
    each_column([](auto& c) { c.emplace_back(); });
  }
  // The last vehicle takes the place of vehicle i.
  void swap_remove(int i) {
    each_column([i](auto& c) {
      c[static_cast<std::size_t>(i)] = c.back();
      c.pop_back();
    });
  }
  void reserve(std::size_t n) {
    each_column([n](auto& c) { c.reserve(n); });
  }
};

}  // namespace bl::traffic
