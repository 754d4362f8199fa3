#pragma once
// Seedable random numbers, so every run of a script is the same.
#include <cstdint>
#include <random>

namespace bl {

class Random {
 public:
  void seed(std::uint32_t s) { gen_.seed(s); }
  // Integer in [min, max_exclusive).
  int range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    std::uint32_t span = static_cast<std::uint32_t>(max_exclusive - min);
    return min + static_cast<int>(gen_() % span);
  }
  // Float in [min, max].
  float range(float min, float max) { return min + (max - min) * value(); }
  float value() { return static_cast<float>(gen_() >> 8) / static_cast<float>(1u << 24); }

 private:
  std::mt19937 gen_{12345u};
};

}  // namespace bl
