/*
 * Turns one update's monitors into ground points and a squared distance, which drives() then
 * compares without taking square roots.
 */
#include "packages/traffic/far_tier.h"

#include <cmath>

#include "packages/traffic/traffic_sim.h"

namespace bl::traffic {

void FarTier::rebuild(std::span<const Monitor> monitors, float distance) {
  on_ = !monitors.empty() && std::isfinite(distance);
  distance2_ = distance * distance;
  at_.clear();
  for (const Monitor& m : monitors) at_.emplace_back(m.position.x, m.position.z);
}

}  // namespace bl::traffic
