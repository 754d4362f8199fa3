#pragma once
// A traffic car's lamps on its model: the brake lights show what the car is doing (braking, or
// standing on the brake), read from the traffic system each frame.
#include "platform/object.h"

namespace bl {
class MeshRenderer;
}

namespace bl::traffic {

class TrafficCar;

class CarLamps : public Component {
  BL_COMPONENT(CarLamps)
 public:
  void awake() override;
  void late_update() override;

 private:
  TrafficCar* car_ = nullptr;
  MeshRenderer* mesh_ = nullptr;
};

}  // namespace bl::traffic
