#pragma once
// The traffic's car shapes and paints.
#include <span>

#include "platform/math.h"

namespace bl::traffic {

struct CarModel {
  const char* mesh;  // a model name, fitted into `size`
  Vec3 size;         // width, height, length in metres
};

std::span<const CarModel> car_models();
std::span<const Color> car_colours();

}  // namespace bl::traffic
