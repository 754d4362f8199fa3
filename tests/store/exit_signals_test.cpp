// The signals that end the game the normal way only raise a flag for the frame loop.
#include "engine/exit_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace bl {
namespace {

TEST(ExitSignals, EachSignalAsksForANormalExit) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    clear_exit_request();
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

}  // namespace
}  // namespace bl
