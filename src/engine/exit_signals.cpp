#include "engine/exit_signals.h"

#include <atomic>
#include <csignal>

namespace bl {

namespace {

std::atomic<int> g_signal{0};
std::atomic<bool> g_frames_running{false};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

extern "C" void on_exit_signal(int sig) {
  // Before the first frame nothing polls the flag (start-up may even be stuck): the signal's
  // own action (the handler has reset itself) ends the process once this returns.
  if (!g_frames_running.load(std::memory_order_relaxed)) {
    std::raise(sig);
    return;
  }
  g_signal.store(sig, std::memory_order_relaxed);
}

}  // namespace

void install_exit_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_exit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void note_frames_running() { g_frames_running.store(true, std::memory_order_relaxed); }

bool exit_requested() { return g_signal.load(std::memory_order_relaxed) != 0; }

int exit_signal() { return g_signal.load(std::memory_order_relaxed); }

void clear_exit_request() {
  g_signal.store(0, std::memory_order_relaxed);
  g_frames_running.store(false, std::memory_order_relaxed);
}

}  // namespace bl
