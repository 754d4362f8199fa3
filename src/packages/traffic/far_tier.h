#pragma once
// Vehicles far from every monitor are driven on one update in a few, each time over all the
// time since they last were: nobody sees them there and nothing a monitor drives can reach
// them before they are driven again, so the longer steps, under the same rules (the gap, the
// minimum gap, the box check of each move), do what every step would at a fraction of the
// cost. The vehicles take their turns by index, so each update drives an even share of the
// far ones, and a vehicle that comes within the distance is driven on every update again.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math.h"

namespace bl::traffic {

struct Monitor;

class FarTier {
 public:
  static constexpr std::uint32_t every = 4;  // a far vehicle is driven on one update in this many

  // Takes the monitors of one update: a vehicle farther than `distance` from each is far. With
  // no monitors, or an infinite distance, none is.
  void rebuild(std::span<const Monitor> monitors, float distance);
  // Whether vehicle i, standing at `p`, is driven in update `step`.
  bool drives(int i, std::uint32_t step, Vec3 p) const {
    if (!on_ || (static_cast<std::uint32_t>(i) + step) % every == 0) return true;
    for (const Vec2& m : at_) {
      const float dx = p.x - m.x, dz = p.z - m.y;
      if (dx * dx + dz * dz <= distance2_) return true;
    }
    return false;
  }

 private:
  bool on_ = false;
  float distance2_ = 0.0f;
  std::vector<Vec2> at_;  // the monitors' centres on the ground
};

}  // namespace bl::traffic
