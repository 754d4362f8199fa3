#pragma once
// A button behaviour that returns to the menu scene.
#include "platform/object.h"

namespace bl {

class restart : public Component {
  BL_COMPONENT(restart)
 public:
  void Restart();
};

}  // namespace bl
