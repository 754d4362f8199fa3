#pragma once
// A traffic car's lamps on its model, as the traffic system shows them each frame: the brake
// lights show the car braking or standing on the brake, an indicator blinks while the car
// indicates.
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/object.h"
#include "platform/traffic.h"

namespace bl {
class MeshRenderer;
}

namespace bl::traffic {

// Whether a blinking lamp is in the lit half of its period at one time, worked out once for all
// the cars that blink with the same period (all of them, unless one was given its own).
class BlinkClock {
 public:
  explicit BlinkClock(double now) : now_(now) {}
  bool lit(double period) {
    if (period != period_) {
      period_ = period;
      lit_ = now_ - std::floor(now_ / period) * period < period * 0.5;
    }
    return lit_;
  }

 private:
  double now_;
  double period_ = std::numeric_limits<double>::quiet_NaN();
  bool lit_ = false;
};

class CarLamps : public Component {
  BL_COMPONENT(CarLamps)
 public:
  float blink_period = 0.7f;  // s, one on and one off phase
  void awake() override;
  // The lamps for the car's state at the blink clock's time (the game clock's), written to the
  // model only when one of them changes.
  void show(TrafficLamps lamps, BlinkClock& blink) {
    // Most cars do not indicate, and keep braking or not from one frame to the next.
    if (lamps.indicator == 0 && shown_ == (lamps.braking ? brake_bit : 0u)) return;
    show_changed(lamps, blink);
  }

 private:
  // A bit per lamp, in the order of slots_.
  static constexpr unsigned brake_bit = 1u, left_bit = 2u, right_bit = 4u;
  void show_changed(TrafficLamps lamps, BlinkClock& blink);

  MeshRenderer* mesh_ = nullptr;
  std::array<std::size_t, 3> slots_{};  // the brake lights' and indicators' poses in the model
  unsigned shown_ = ~0u;  // the lamps' bits as last written, none written yet
};

}  // namespace bl::traffic
