#pragma once
// The result panel's second level-advance: the same unlock and next level as the drive
// controller's, capped at level 20.
#include "platform/object.h"

namespace bl {

class canvascontro : public Component {
  BL_COMPONENT(canvascontro)
 public:
  void start() override;
  void OnLevelComplete();
  void OnLevelChange();
  int current_levels() const { return current_levels_; }

 private:
  int current_levels_ = 0;  // "CurrentLevels"
};

}  // namespace bl
