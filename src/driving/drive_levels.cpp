/*
 * Fits stored choices to the scene's tables: with 20 start points, level 23 becomes 20 and level 0
 * becomes 1.
 */
#include "driving/drive_levels.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace bl {

int drive_bus_index(int stored, int count, Log& log) {
  if (count <= 0) return -1;
  if (stored >= 0 && stored < count) return stored;
  log.line("no bus " + std::to_string(stored) + ": driving bus 0");
  return 0;
}

int drive_level(int stored, int count) { return count <= 0 ? 0 : std::clamp(stored, 1, count); }

}  // namespace bl
