#pragma once
// A private X display for the window tests: an Xvfb server of 1280 x 720 x 24 started on a free
// display number (Xvfb picks it and reports it, so parallel test processes never collide),
// with DISPLAY pointing at it, and stopped when the test process ends.
#include <string>

namespace bl::test {

// Starts the display on first use; false (with `error`) when Xvfb cannot be started.
bool ensure_private_display(std::string& error);

}  // namespace bl::test
