#include "packages/traffic/car_lamps.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/camera.h"

namespace bl::traffic {

BL_REFLECT(CarLamps) { b.field("blink_period", &CarLamps::blink_period); }

void CarLamps::awake() { mesh_ = object().get_component<MeshRenderer>(); }

void CarLamps::show_changed(TrafficLamps lamps, double now) {
  if (!mesh_) return;
  bool lit = false;
  if (lamps.indicator != 0) {
    const double period = blink_period;
    lit = now - std::floor(now / period) * period < period * 0.5;
  }
  const unsigned shown = (lamps.braking ? brake_bit : 0u) | (lit && lamps.indicator < 0 ? left_bit : 0u) |
                         (lit && lamps.indicator > 0 ? right_bit : 0u);
  // Only these lamps light the three poses, so an unchanged state needs no writing.
  if (shown == shown_) return;
  static constexpr std::array<std::pair<const char*, unsigned>, 3> nodes{
      {{"brake_lights", brake_bit}, {"indicator_left", left_bit}, {"indicator_right", right_bit}}};
  for (const auto& [node, bit] : nodes) mesh_->pose(node).glow = shown & bit ? 1.0f : 0.0f;
  shown_ = shown;
}

}  // namespace bl::traffic
