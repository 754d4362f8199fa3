#pragma once
// The odometer: the distance driven over all drives, kept in "km" and shown as "00.0".
#include <string>

#include "platform/object.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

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

 private:
  // The counter's text and the tenths it shows: it is formatted again only when they change.
  double shown_tenths_ = -1.0;
  BusControllerRef bus_;
  std::string shown_;
};

// "km" as the odometer shows it: at least two digits before the point, one after.
std::string format_odometer(float km);

}  // namespace bl
