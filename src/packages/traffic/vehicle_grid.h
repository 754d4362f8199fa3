#pragma once
// Vehicles by square ground cell, for the checks that need what stands near a point. The
// entries stay sorted by cell from one update to the next (a vehicle rarely changes cell in
// one, so sorting again is close to linear), and a small hash table finds a cell's run of
// entries without a search.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace bl::traffic {

class VehicleGrid {
 public:
  static constexpr float cell_size = 12.0f;  // m, larger than any two vehicles' reach

  // The cell a point lies in, as rebuild takes it.
  static std::uint32_t cell_of(Vec3 p) { return key_of(cell_index(p.x), cell_index(p.z)); }
  // Files vehicle i in cells[i], for every i.
  void rebuild(std::span<const std::uint32_t> cells);

  // Calls f(k) for every vehicle k filed in those of the 3 x 3 cells round `p` that the square
  // reaching `reach` from it on each side touches, until f returns true; returns whether it
  // did. Most squares touch four cells or six, not nine.
  template <class F>
  bool any_near(Vec3 p, float reach, F&& f) const {
    const int cx = cell_index(p.x), cz = cell_index(p.z);
    const int x0 = std::max(cx - 1, cell_index(p.x - reach)), x1 = std::min(cx + 1, cell_index(p.x + reach));
    const int z0 = std::max(cz - 1, cell_index(p.z - reach)), z1 = std::min(cz + 1, cell_index(p.z + reach));
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) {
        const std::uint32_t key = key_of(x, z);
        for (int a = first_entry(key); a >= 0 && a < static_cast<int>(entries_.size()) && entries_[a].first == key; ++a)
          if (f(entries_[a].second)) return true;
      }
    return false;
  }

 private:
  // floor(x / cell_size), without the library call it costs where SSE4.1 is not assumed.
  static int cell_index(float x) {
    const float q = x / cell_size;
    const int i = static_cast<int>(q);
    return q < static_cast<float>(i) ? i - 1 : i;
  }
  static std::uint32_t key_of(int cx, int cz) {
    return (static_cast<std::uint32_t>(cx + 32768) & 0xffffu) << 16 | (static_cast<std::uint32_t>(cz + 32768) & 0xffffu);
  }
  std::size_t slot_of(std::uint32_t key) const { return (key * 0x9e3779b1u) >> hash_shift_; }
  int first_entry(std::uint32_t key) const {
    if (table_.empty()) return -1;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask) {
      if (table_[slot].second < 0) return -1;
      if (table_[slot].first == key) return table_[slot].second;
    }
  }

  std::vector<std::pair<std::uint32_t, int>> entries_;  // (cell, vehicle), sorted
  std::vector<std::pair<std::uint32_t, int>> table_;    // (cell, its first entry), -1 when empty
  unsigned hash_shift_ = 28;
};

}  // namespace bl::traffic
