#pragma once
// Shows only the objects of the chosen mission level ("levels"): one object per level, in
// level order; with no level chosen none shows.
#include <vector>

#include "platform/instance.h"
#include "platform/object.h"

namespace bl {

class ParkingLevelsLocking : public Component {
  BL_COMPONENT(ParkingLevelsLocking)
 public:
  static inline ClassInstance<ParkingLevelsLocking> instance;
  std::vector<ObjectRef> level_objects;
  int current_levelsnew = 0;

  void awake() override;
  void start() override;
  void on_destroy() override;
};

}  // namespace bl
