// The signals that end the game the normal way only raise a flag for the frame loop.
#include "engine/exit_signals.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace bl {
namespace {

TEST(ExitSignals, EachSignalAsksForANormalExit) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    clear_exit_request();
    note_frames_running();
    install_exit_signal_handlers();
    EXPECT_FALSE(exit_requested());
    std::raise(sig);  // with no handler this would end the test program
    EXPECT_TRUE(exit_requested());
    EXPECT_EQ(exit_signal(), sig);
  }
  clear_exit_request();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

// A game stuck before its first frame still ends on the first signal.
TEST(ExitSignals, BeforeTheFirstFrameASignalEndsTheProcessAtOnce) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t pid = fork();
    if (pid == 0) {
      clear_exit_request();
      install_exit_signal_handlers();
      std::raise(sig);
      _exit(exit_requested() ? 3 : 4);  // only reached when the signal did not end it
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
  }
}

}  // namespace
}  // namespace bl
