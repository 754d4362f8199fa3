/*
 * Runs one Xvfb server for the whole test process and points DISPLAY at it. The first call to
 * ensure_private_display forks the server, waits on a pipe for the display number it reports, and
 * keeps pid and name in a static Server; later calls get the stored outcome. At normal exit the
 * Server's destructor ends the child and reaps it.
 */
#include "desktop/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bl::test {
namespace {

struct Server {
  pid_t pid = -1;
  std::string display;
  ~Server() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

Server& server() {
  static Server s;
  return s;
}

bool start(std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24",
                                   "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the test process, even when a test crashes it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl ran, its death would send no signal; a changed parent pid
    // reveals that.
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // With the parent's write end still open, read would never see end of file when Xvfb exits
  // early.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    error = "cannot start Xvfb";
    return false;
  }
  server().pid = pid;
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not start or report a display (is the xvfb package installed?)";
    return false;
  }
  server().display = ":" + number;
  setenv("DISPLAY", server().display.c_str(), 1);
  return true;
}

}  // namespace

bool ensure_private_display(std::string& error) {
  static bool ok = start(error);
  // Initialised after ok, so it keeps the first failure's text for later callers.
  static std::string first_error = error;
  if (!ok) error = first_error;
  return ok;
}

}  // namespace bl::test
