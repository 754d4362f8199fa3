#pragma once
// Routines (waiting sequences) are C++20 coroutines owned by a component:
//   co_await wait_seconds(2);   // scaled game time
//   co_await next_frame();
//   co_await end_of_frame();
//   co_await until([&] { return request->done(); });
// The engine resumes them in the frame order; they stop when their object stops showing.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace bl {

struct RoutineWait {
  enum class Kind { None, Seconds, NextFrame, EndOfFrame, Until };
  Kind kind = Kind::None;
  double seconds = 0.0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  // Runs the routine up to its next wait.
  void resume() {
    if (handle_ && !handle_.done()) {
      handle_.promise().wait = {};
      handle_.resume();
    }
  }
  const RoutineWait& wait() const { return handle_.promise().wait; }
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter wait_seconds(double s) {
  return {RoutineWait{RoutineWait::Kind::Seconds, s, {}}};
}
inline detail::WaitAwaiter next_frame() { return {RoutineWait{RoutineWait::Kind::NextFrame, 0, {}}}; }
inline detail::WaitAwaiter end_of_frame() { return {RoutineWait{RoutineWait::Kind::EndOfFrame, 0, {}}}; }
// Waits until the condition holds; checked once per frame with the other routine waits.
// Capture only references or plain pointers in the condition: GCC 12 destroys a temporary
// lambda inside a co_await expression twice, so an owning capture (a shared_ptr) is freed
// while still in use.
inline detail::WaitAwaiter until(std::function<bool()> condition) {
  return {RoutineWait{RoutineWait::Kind::Until, 0, std::move(condition)}};
}

}  // namespace bl
