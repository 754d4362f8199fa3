#pragma once
// Scene 1, "GamePlay": the drive.
#include "platform/scene.h"

namespace bl {

// Reads the city and the level files (on a worker thread when loaded in the background) and
// returns the steps that build the scene's objects.
PreparedScene prepare_driving_scene(SceneSources& sources);

}  // namespace bl
