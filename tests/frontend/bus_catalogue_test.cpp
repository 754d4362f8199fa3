/*
 * Checks the catalogue's two lookups by bus index, each through a table of cases run in one loop.
 * A price exists for a limited range of indexes and is an empty optional outside it, while ratings
 * follow a linear rule whose texts and bar fills are compared separately.
 */
#include "frontend/bus_catalogue.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(BusCatalogue, PricesCoverBusesOneToSixOnly) {
  const std::pair<int, std::optional<int>> cases[] = {
      {-1, std::nullopt}, {0, std::nullopt}, {1, 1000}, {2, 1500}, {3, 3000},
      {4, 6000},          {5, 8000},         {6, 10000}, {7, std::nullopt}, {100, std::nullopt}};
  for (const auto& [bus, price] : cases) EXPECT_EQ(bus_price(bus), price) << "bus " << bus;
}

TEST(BusCatalogue, RatingsFollowTheBusIndex) {
  struct Case {
    int bus;
    const char *passenger, *comfort, *fuel;
    float passenger_fill, comfort_fill, fuel_fill;
  };
  // Each index adds 1 to the passenger and comfort numbers, 0.07 to the fuel text and 0.05 to
  // every fill: bus 3 gives 33 + 3 = 36, 0.15 + 0.21 = 0.36 and 0.433 + 0.15 = 0.583.
  const Case cases[] = {
      {0, "33", "1", "0.15", 0.433f, 0.311f, 0.427f},
      {3, "36", "4", "0.36", 0.583f, 0.461f, 0.577f},
      {6, "39", "7", "0.57", 0.733f, 0.611f, 0.727f},
      // Past the last bus the rule still gives a reading; the bars clamp on the widget.
      {9, "42", "10", "0.78", 0.883f, 0.761f, 0.877f},
  };
  for (const auto& c : cases) {
    const BusRatings r = bus_ratings(c.bus);
    EXPECT_EQ(r.passenger_text, c.passenger) << "bus " << c.bus;
    EXPECT_EQ(r.comfort_text, c.comfort) << "bus " << c.bus;
    EXPECT_EQ(r.fuel_text, c.fuel) << "bus " << c.bus;
    EXPECT_NEAR(r.passenger_fill, c.passenger_fill, 1e-5) << "bus " << c.bus;
    EXPECT_NEAR(r.comfort_fill, c.comfort_fill, 1e-5) << "bus " << c.bus;
    EXPECT_NEAR(r.fuel_fill, c.fuel_fill, 1e-5) << "bus " << c.bus;
  }
}

}  // namespace
}  // namespace bl
