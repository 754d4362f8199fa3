#include "packages/traffic/monitor_reach.h"

#include "packages/traffic/traffic_sim.h"

namespace bl::traffic {

// A mask taken with a monitor's reach grown by the slack holds wherever the vehicle and the
// monitor have moved less than the slack together: the vehicle is given half of it before its
// mask is taken again, each monitor a quarter on either side of where it stood when this epoch
// began. Anything else (a monitor more or fewer, another size or reach) begins a new epoch.
void MonitorReach::rebuild(std::span<const Monitor> monitors, float reach) {
  all_ = monitors.size() > max_masked;
  bool same = reach == reach_ && monitors.size() == reference_.size();
  for (std::size_t k = 0; same && k < monitors.size(); ++k) {
    const Monitor& m = monitors[k];
    const Reference& r = reference_[k];
    const float dx = m.position.x - r.x, dz = m.position.z - r.z;
    same = m.half_length == r.half_length && m.half_width == r.half_width &&
           dx * dx + dz * dz <= 0.0625f * slack * slack;
  }
  if (!same) {
    ++epoch_;
    reach_ = reach;
    reference_.clear();
    for (const Monitor& m : monitors) reference_.push_back({m.position.x, m.position.z, m.half_length, m.half_width});
  }
  x_.clear();
  z_.clear();
  reach2_.clear();
  for (const Monitor& m : monitors) {
    const float r = m.half_length + m.half_width + reach + slack;
    x_.push_back(m.position.x);
    z_.push_back(m.position.z);
    reach2_.push_back(r * r);
  }
}

std::uint64_t MonitorReach::near(Vec3 p) const {
  if (all_) return ~std::uint64_t{0};
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < x_.size(); ++k) {
    const float dx = x_[k] - p.x, dz = z_[k] - p.z;
    mask |= static_cast<std::uint64_t>(dx * dx + dz * dz <= reach2_[k]) << k;
  }
  return mask;
}

}  // namespace bl::traffic
