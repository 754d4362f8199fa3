#pragma once
// The speed dial: a needle over a dial face, turned by the bus's speed, behind the speed's
// number (the number stays the readout; the dial shows at a glance how fast against the top).
#include "platform/object.h"
#include "platform/vehicle.h"

namespace bl {

class Image;
class Text;

class SpeedDial : public Component {
  BL_COMPONENT(SpeedDial)
 public:
  Image* needle = nullptr;
  float full_scale_kmh = 90.0f;  // the dial's end; the bus's top speed when it has one
  float sweep_degrees = 270.0f;  // from the dial's start to its end, centred on straight up

  void update() override;

 private:
  BusControllerRef bus_;
};

// Builds the dial under `hud` around the speed's number, and moves the number and its unit
// in front of it.
SpeedDial& build_speed_dial(Scene& scene, GameObject& hud, Text& speed_text);

}  // namespace bl
