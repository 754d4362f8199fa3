#pragma once
// The desktop front end: a window with the 3D view and the panels, keyboard, mouse and gamepad,
// and sound through OpenAL.
#include <memory>

namespace bl {

class App;
class FrontEnd;

// Opens the window; null (with a log line) when no window can be opened, so the caller can run
// headless instead. Installs the desktop's sound backend into the app.
std::unique_ptr<FrontEnd> make_desktop_front_end(App& app);

}  // namespace bl
