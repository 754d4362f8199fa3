#include "packages/traffic/car_lamps.h"

#include <cmath>

#include "packages/traffic/traffic_manager.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"

namespace bl::traffic {

BL_REFLECT(CarLamps) { b.field("blink_period", &CarLamps::blink_period); }

void CarLamps::awake() {
  car_ = object().get_component<TrafficCar>();
  mesh_ = object().get_component<MeshRenderer>();
}

void CarLamps::late_update() {
  if (!car_ || !mesh_) return;
  const TrafficLamps lamps = car_->lamps();
  mesh_->pose("brake_lights").glow = lamps.braking ? 1.0f : 0.0f;
  const double phase = std::fmod(engine().clock().time(), static_cast<double>(blink_period));
  const bool lit = phase < blink_period * 0.5;
  mesh_->pose("indicator_left").glow = lit && lamps.indicator < 0 ? 1.0f : 0.0f;
  mesh_->pose("indicator_right").glow = lit && lamps.indicator > 0 ? 1.0f : 0.0f;
}

}  // namespace bl::traffic
