/*
 * Holds the fixed tables of car shapes and paints. Both are static arrays built at compile time,
 * so the returned spans stay valid for the whole run and can be kept without copying.
 */
#include "packages/traffic/car_models.h"

#include <array>

namespace bl::traffic {

std::span<const CarModel> car_models() {
  static constexpr std::array<CarModel, 4> models{{
      {"saloon", {1.8f, 1.45f, 4.4f}},
      {"hatchback", {1.7f, 1.5f, 3.8f}},
      {"van", {2.0f, 2.2f, 5.0f}},
      {"pickup", {1.9f, 1.8f, 5.2f}},
  }};
  return models;
}

std::span<const Color> car_colours() {
  static constexpr std::array<Color, 8> colours{{
      {0.75f, 0.1f, 0.1f, 1.0f}, {0.1f, 0.25f, 0.6f, 1.0f}, {0.9f, 0.9f, 0.88f, 1.0f},
      {0.12f, 0.12f, 0.13f, 1.0f}, {0.55f, 0.57f, 0.6f, 1.0f}, {0.95f, 0.75f, 0.1f, 1.0f},
      {0.15f, 0.45f, 0.25f, 1.0f}, {0.45f, 0.25f, 0.55f, 1.0f},
  }};
  return colours;
}

}  // namespace bl::traffic
