#pragma once
// What the garage knows of each bus by its index: its price and the ratings it shows. Names,
// price labels and models come from the scene.
#include <optional>
#include <string>

namespace bl {

// Cash a bus costs; none for bus 0 (owned from the start) or an index past the priced buses.
std::optional<int> bus_price(int bus);

// Bar fills (0..1) and texts of the three ratings of bus i.
struct BusRatings {
  float passenger_fill = 0, comfort_fill = 0, fuel_fill = 0;
  std::string passenger_text, comfort_text, fuel_text;
};
BusRatings bus_ratings(int bus);

}  // namespace bl
