#include "scenes/mission_environment.h"

namespace bl {

// No mission environments yet: every level drives as free drive.
GameObject* build_mission_environment(Scene&, int) { return nullptr; }

}  // namespace bl
