#include "packages/traffic/car_lamps.h"

#include <cmath>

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
  const std::array<bool, 3> shown{lamps.braking, lit && lamps.indicator < 0, lit && lamps.indicator > 0};
  // Only these lamps light the three poses, so an unchanged state needs no writing.
  if (written_ && shown == shown_) return;
  static constexpr std::array<const char*, 3> nodes{"brake_lights", "indicator_left", "indicator_right"};
  for (std::size_t i = 0; i < nodes.size(); ++i) mesh_->pose(nodes[i]).glow = shown[i] ? 1.0f : 0.0f;
  shown_ = shown;
  written_ = true;
}

}  // namespace bl::traffic
