#pragma once
// SIGTERM, SIGINT and SIGHUP (a desktop logging out, Ctrl+C, a closed terminal) ask the app to
// end the normal way: the handler only sets a flag that the frame loop polls, and the loop then
// shuts the app down, which saves the settings. A second signal of the same kind while
// shutting down ends the process at once (the handler resets itself). Before the first frame
// runs, nothing would poll the flag: a signal then ends the process at once.
namespace bl {

void install_exit_signal_handlers();
// The frame loop runs (called by each frame): from now on a signal only raises the flag.
void note_frames_running();
bool exit_requested();
// The signal that asked, 0 when none did.
int exit_signal();
// Forgets a request and that frames ran (tests).
void clear_exit_request();

}  // namespace bl
