#include "packages/traffic/vehicle_grid.h"

#include <algorithm>

namespace bl::traffic {

void VehicleGrid::rebuild(std::span<const std::uint32_t> cells) {
  const int n = static_cast<int>(cells.size());
  if (static_cast<int>(entries_.size()) != n) {
    // Vehicles came or went: their indices changed, so file every one afresh.
    entries_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) entries_[i] = {cells[i], i};
    std::sort(entries_.begin(), entries_.end());
  } else {
    // Most updates move no vehicle into another cell: the entries and their table then stand.
    bool same = !table_.empty();
    for (auto& e : entries_) {
      same = same && e.first == cells[e.second];
      e.first = cells[e.second];
    }
    if (same) return;
    for (std::size_t a = 1; a < entries_.size(); ++a) {
      const auto e = entries_[a];
      std::size_t b = a;
      for (; b > 0 && e < entries_[b - 1]; --b) entries_[b] = entries_[b - 1];
      entries_[b] = e;
    }
  }
  // Open addressing at most half full: a lookup probes one or two slots.
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < 2 * entries_.size()) ++bits;
  hash_shift_ = 32 - bits;
  table_.assign(std::size_t{1} << bits, {0u, -1});
  const std::size_t mask = table_.size() - 1;
  for (std::size_t a = 0; a < entries_.size(); ++a) {
    if (a > 0 && entries_[a].first == entries_[a - 1].first) continue;
    std::size_t slot = slot_of(entries_[a].first);
    while (table_[slot].second >= 0) slot = (slot + 1) & mask;
    table_[slot] = {entries_[a].first, static_cast<int>(a)};
  }
}

}  // namespace bl::traffic
