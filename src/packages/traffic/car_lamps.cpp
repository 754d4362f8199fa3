#include "packages/traffic/car_lamps.h"

#include "packages/traffic/traffic_manager.h"
#include "platform/camera.h"

namespace bl::traffic {

BL_REFLECT(CarLamps) {}

void CarLamps::awake() {
  car_ = object().get_component<TrafficCar>();
  mesh_ = object().get_component<MeshRenderer>();
}

void CarLamps::late_update() {
  if (car_ && mesh_) mesh_->pose("brake_lights").glow = car_->lamps().braking ? 1.0f : 0.0f;
}

}  // namespace bl::traffic
