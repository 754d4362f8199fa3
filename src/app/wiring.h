#pragma once
// Assembles an app: its services, the game's scenes and a front end.
#include <memory>

#include "engine/app.h"

namespace bl {

class HeadlessFrontEnd;

// A headless app with every service installed and the scenes registered; the scene is not
// started yet (App::start).
std::unique_ptr<App> make_app(AppConfig config);
// The headless front end of an app made by make_app (null once another replaced it).
HeadlessFrontEnd* headless_front_end(App& app);

}  // namespace bl
