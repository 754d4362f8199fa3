#pragma once
// The odometer: the distance driven over all drives, kept in "km" and shown as "00.0".
#include "platform/object.h"
#include "platform/ui.h"

namespace bl {

class KilometerCount : public Component {
  BL_COMPONENT(KilometerCount)
 public:
  Text* counter = nullptr;      // "Counter"
  ObjectRef v3;                 // the bus
  float km_counter = 0.0f;      // "kmCounter"
  float store_value = 0.0f;     // "storeValue"

  void start() override;
  void update() override;
};

// "km" as the odometer shows it: at least two digits before the point, one after.
std::string format_odometer(float km);

}  // namespace bl
