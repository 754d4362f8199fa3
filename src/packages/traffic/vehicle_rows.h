#pragma once
// The per-vehicle state of the lane system, in two rows per vehicle. The update visits vehicles
// in lane order, which is no order of their indices, so what it reads of a vehicle and of the
// vehicles round it (its leader, its neighbours' boxes) sits in one cache line, and what only
// the vehicle itself needs in a second, smaller row.
#include <cstdint>
#include <vector>

#include "packages/traffic/monitor_reach.h"
#include "platform/math.h"

namespace bl::traffic {

struct alignas(64) VehicleHot {
  int lane = 0;         // the lane driven on
  int next_lane = 0;    // where it goes after this lane, -1 when it ends
  int segment = 0;      // point_at's hint
  int reserved = 0;     // the junction connector it holds, -1 for none
  float s = 0.0f;       // distance along the lane
  float v = 0.0f;       // speed, m/s
  float half_len = 0.0f;
  float half_width = 0.0f;
  float shift = 0.0f;   // sideways offset left from a lane change (+ right), m
  Vec3 pos{0, 0, 0}, dir{0, 0, 0};
  std::int8_t indicator = 0;   // -1 left, 0 off, 1 right
  std::uint8_t blocked = 0;    // held up by the bus or by a vehicle that is
  std::uint8_t teleported = 0; // placed somewhere new since the body last moved
};
static_assert(sizeof(VehicleHot) == 64, "a vehicle's hot row is one cache line");

struct VehicleCold {
  int claim = 0;          // a connector it has waited long for, -1 for none
  float accel = 0.0f;     // this update's acceleration, m/s^2
  float eagerness = 0.0f; // its share of the speed limit
  float waited = 0.0f;    // seconds stood at a junction's stop line
  float stuck = 0.0f;     // seconds stood behind something that is not a junction
  std::uint32_t driven = 0;  // the update it was last driven in, or placed before
  MonitorReach::Kept nearby;  // the monitors near it
};

struct VehicleRows {
  std::vector<VehicleHot> hot;
  std::vector<VehicleCold> cold;

  int size() const { return static_cast<int>(hot.size()); }
  void push_back() {
    hot.emplace_back();
    cold.emplace_back();
  }
  // The last vehicle takes the place of vehicle i.
  void swap_remove(int i) {
    hot[static_cast<std::size_t>(i)] = hot.back();
    hot.pop_back();
    cold[static_cast<std::size_t>(i)] = cold.back();
    cold.pop_back();
  }
  void reserve(std::size_t n) {
    hot.reserve(n);
    cold.reserve(n);
  }
};

}  // namespace bl::traffic
