#pragma once
// Which monitors (the bus, the parked cars) can be within reach of a vehicle, for the checks
// each vehicle makes against them every update: a mask of the few near it, so that each check
// looks at those alone. A vehicle keeps its mask from one update to the next while neither it
// nor the monitors have moved far enough to change what the mask must hold.
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math.h"

namespace bl::traffic {

struct Monitor;

class MonitorReach {
 public:
  static constexpr std::size_t max_masked = 64;  // beyond this many monitors every one is near
  static constexpr float slack = 16.0f;  // m of movement, the vehicle's and a monitor's, a mask allows for

  // A vehicle's mask as it keeps it, with where and in which arrangement of the monitors it
  // was taken.
  struct Kept {
    std::uint64_t mask = 0;
    float x = 0.0f, z = 0.0f;
    std::uint32_t epoch = 0;  // 0: never taken
  };

  // Takes the monitors of one update: a monitor is near a point within its box's length and
  // width plus `reach` of its centre. Kept masks stay good while the monitors are the same
  // ones, of the same sizes, within a quarter of the slack of where they were.
  void rebuild(std::span<const Monitor> monitors, float reach);
  // The monitors near `p`, from the kept mask while it holds there, else taken afresh.
  std::uint64_t near(Vec3 p, Kept& kept) const {
    const float dx = p.x - kept.x, dz = p.z - kept.z;
    if (kept.epoch != epoch_ || dx * dx + dz * dz > 0.25f * slack * slack) kept = {near(p), p.x, p.z, epoch_};
    return kept.mask;
  }
  // Calls f(k) for each monitor k in `near` (from near()), in their order, until f returns
  // true; returns whether it did.
  template <class F>
  bool any_of(std::uint64_t near, F&& f) const {
    if (all_) {
      for (int k = 0; k < static_cast<int>(x_.size()); ++k)
        if (f(k)) return true;
      return false;
    }
    for (; near != 0; near &= near - 1)
      if (f(std::countr_zero(near))) return true;
    return false;
  }

 private:
  std::uint64_t near(Vec3 p) const;

  bool all_ = false;
  std::vector<float> x_, z_, reach2_;  // by monitor: its centre now, and its reach with the slack, squared
  struct Reference {
    float x, z, half_length, half_width;
  };
  std::vector<Reference> reference_;  // the monitors when the kept masks' epoch began
  float reach_ = -1.0f;
  std::uint32_t epoch_ = 0;
};

}  // namespace bl::traffic
