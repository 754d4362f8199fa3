/*
 * Looks up a bus's price in a fixed table and derives its rating bars and texts from its index by
 * linear formulas.
 */
#include "frontend/bus_catalogue.h"

#include <array>
#include <cstdio>

namespace bl {

std::optional<int> bus_price(int bus) {
  static constexpr std::array<int, 6> prices{1000, 1500, 3000, 6000, 8000, 10000};
  // Bus 1 is entry 0, so bus 6 costs 10000.
  if (bus < 1 || bus > static_cast<int>(prices.size())) return std::nullopt;
  return prices[static_cast<std::size_t>(bus - 1)];
}

BusRatings bus_ratings(int bus) {
  BusRatings r;
  // Fills rise 0.05 per index: bus 3 gets 0.583 for passengers.
  r.passenger_fill = 0.433f + 0.05f * static_cast<float>(bus);
  r.comfort_fill = 0.311f + 0.05f * static_cast<float>(bus);
  r.fuel_fill = 0.427f + 0.05f * static_cast<float>(bus);
  r.passenger_text = std::to_string(bus + 33);
  r.comfort_text = std::to_string(bus + 1);
  // Computed in double so 0.15 + 0.07 * 3 reads "0.36", two decimals like the "0.00" format.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 0.15 + 0.07 * bus);
  r.fuel_text = buf;
  return r;
}

}  // namespace bl
