/*
 * Reads the chosen level once at the start and switches each level object on or off to match, so a
 * later change of the key has no effect on this scene.
 */
#include "frontend/parking_levels_locking.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(ParkingLevelsLocking) {
  b.field("LevelObjects", &ParkingLevelsLocking::level_objects)
      .field("CurrentLevelsnew", &ParkingLevelsLocking::current_levelsnew);
}

void ParkingLevelsLocking::awake() { instance = this; }

void ParkingLevelsLocking::on_destroy() { instance.release(this); }

void ParkingLevelsLocking::start() {
  current_levelsnew = keys::levels.get(engine().store());
  engine().log().line("current level is " + std::to_string(current_levelsnew));
  // Levels count from 1 and the list from 0: level 3 turns on entry 2, and 0 matches none.
  for (std::size_t i = 0; i < level_objects.size(); ++i)
    if (level_objects[i]) level_objects[i]->set_active(static_cast<int>(i) + 1 == current_levelsnew);
  engine().log().line(std::to_string(current_levelsnew));
}

}  // namespace bl
