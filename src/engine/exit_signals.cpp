#include "engine/exit_signals.h"

#include <atomic>
#include <csignal>

namespace bl {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

extern "C" void on_exit_signal(int sig) { g_signal.store(sig, std::memory_order_relaxed); }

}  // namespace

void install_exit_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_exit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool exit_requested() { return g_signal.load(std::memory_order_relaxed) != 0; }

int exit_signal() { return g_signal.load(std::memory_order_relaxed); }

void clear_exit_request() { g_signal.store(0, std::memory_order_relaxed); }

}  // namespace bl
