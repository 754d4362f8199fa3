#pragma once
// Scene 1, "GamePlay": the drive.
#include "platform/scene.h"

namespace bl {

// Reads the city and the level files (on a worker thread when loaded in the background) and
// returns the builder of the scene's objects.
SceneBuilder prepare_driving_scene(SceneSources& sources);

}  // namespace bl
