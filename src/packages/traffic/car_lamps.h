#pragma once
// A traffic car's lamps on its model, as the traffic system shows them each frame: the brake
// lights show the car braking or standing on the brake, an indicator blinks while the car
// indicates.
#include <array>

#include "platform/object.h"
#include "platform/traffic.h"

namespace bl {
class MeshRenderer;
}

namespace bl::traffic {

class CarLamps : public Component {
  BL_COMPONENT(CarLamps)
 public:
  float blink_period = 0.7f;  // s, one on and one off phase
  void awake() override;
  // The lamps for the car's state at `now` (the game clock's time), written to the model only
  // when one of them changes.
  void show(TrafficLamps lamps, double now) {
    // Most cars do not indicate, and keep braking or not from one frame to the next.
    if (lamps.indicator == 0 && written_ && shown_ == std::array<bool, 3>{lamps.braking, false, false}) return;
    show_changed(lamps, now);
  }

 private:
  void show_changed(TrafficLamps lamps, double now);

  MeshRenderer* mesh_ = nullptr;
  std::array<bool, 3> shown_{};  // brake lights, left and right indicator as last written
  bool written_ = false;
};

}  // namespace bl::traffic
