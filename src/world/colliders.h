#pragma once
// The trigger zone that ends a boarding stop: when a passenger (tagged "move") reaches it, the
// screen goes black for 1.8 s, then the bus is ready to drive on and the mission moves to its
// finish.
#include "platform/object.h"

namespace bl {

class Colliders : public Component {
  BL_COMPONENT(Colliders)
 public:
  void on_trigger_enter(Collider& other) override;
  void On_Objects();
  void off();
};

}  // namespace bl
