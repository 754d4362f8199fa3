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

// Plays a started app whose front end is the desktop's until it quits, then shuts it down.
// Each frame gets its measured real time, capped at 0.1 s so a stall (a dragged window, a
// debugger) does not flood the game with catch-up physics. With --bench-render the benchmark's
// scene replaces the first one.
void run_desktop_frames(App& app);

}  // namespace bl
