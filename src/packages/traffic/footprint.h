#pragma once
// A vehicle's rectangle on the ground, and the two tests traffic needs: how deep two of them
// overlap, and where a path segment first enters one.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/math.h"

namespace bl::traffic {

struct Footprint {
  Vec2 centre{0, 0};
  Vec2 forward{0, 1};  // unit
  float half_length = 1.0f;
  float half_width = 1.0f;

  Vec2 right() const { return Vec2(forward.y, -forward.x); }
};

inline Vec2 ground(Vec3 v) { return Vec2(v.x, v.z); }

inline Footprint footprint_of(Vec3 position, Vec3 direction, float half_length, float half_width) {
  Vec2 f = ground(direction);
  float len = glm::length(f);
  return {ground(position), len > 1e-5f ? f / len : Vec2(0, 1), half_length, half_width};
}

// How far the two rectangles reach into each other along the axis that separates them best;
// zero or less when they do not touch.
inline float overlap_depth(const Footprint& a, const Footprint& b) {
  const Vec2 d = b.centre - a.centre;
  float depth = 1e9f;
  for (Vec2 axis : {a.forward, a.right(), b.forward, b.right()}) {
    auto reach = [axis](const Footprint& f) {
      return std::abs(glm::dot(f.forward, axis)) * f.half_length + std::abs(glm::dot(f.right(), axis)) * f.half_width;
    };
    depth = std::min(depth, reach(a) + reach(b) - std::abs(glm::dot(d, axis)));
    if (depth <= 0.0f) return depth;
  }
  return depth;
}

// The fraction (0..1) of the segment from `p` to `q` at which it enters the rectangle grown
// by `margin` on every side, or nullopt when it misses.
inline std::optional<float> segment_entry(Vec2 p, Vec2 q, const Footprint& f, float margin) {
  const Vec2 right = f.right();
  const Vec2 a(glm::dot(p - f.centre, right), glm::dot(p - f.centre, f.forward));
  const Vec2 b(glm::dot(q - f.centre, right), glm::dot(q - f.centre, f.forward));
  const Vec2 extent(f.half_width + margin, f.half_length + margin);
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 2; ++k) {
    float from = a[k], delta = b[k] - a[k];
    if (std::abs(delta) < 1e-7f) {
      if (std::abs(from) > extent[k]) return std::nullopt;
      continue;
    }
    float ta = (-extent[k] - from) / delta, tb = (extent[k] - from) / delta;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return std::nullopt;
  }
  return t0;
}

}  // namespace bl::traffic
