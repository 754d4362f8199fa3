#include "packages/traffic/car_lamps.h"

#include <array>

#include "platform/camera.h"

namespace bl::traffic {

BL_REFLECT(CarLamps) { b.field("blink_period", &CarLamps::blink_period); }

namespace {
// The lamps' nodes, in the order of their bits.
constexpr std::array<const char*, 3> lamp_nodes{"brake_lights", "indicator_left", "indicator_right"};
}  // namespace

void CarLamps::awake() {
  mesh_ = object().get_component<MeshRenderer>();
  if (mesh_)
    for (std::size_t i = 0; i < lamp_nodes.size(); ++i) slots_[i] = mesh_->pose_slot(lamp_nodes[i]);
}

void CarLamps::show_changed(TrafficLamps lamps, BlinkClock& blink) {
  if (!mesh_) return;
  const bool lit = lamps.indicator != 0 && blink.lit(blink_period);
  const unsigned shown = (lamps.braking ? brake_bit : 0u) | (lit && lamps.indicator < 0 ? left_bit : 0u) |
                         (lit && lamps.indicator > 0 ? right_bit : 0u);
  // Only these lamps light the three poses, so an unchanged state needs no writing.
  if (shown == shown_) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) mesh_->poses[slots_[i]].glow = shown & (1u << i) ? 1.0f : 0.0f;
  shown_ = shown;
}

}  // namespace bl::traffic
