#pragma once
// Delayed and repeating calls by name, and routines, on scaled game time. Due entries run in
// due-time order, ties in registration order; an entry is taken off the queue before it runs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"

namespace bl {

class Clock;
class Component;
class Log;

class Scheduler {
 public:
  Scheduler(const Clock& clock, Log& log);
  ~Scheduler();

  void invoke(Component& owner, std::string_view op, double delay, double period);
  void cancel(const Component& owner, std::string_view op);  // empty op: all of them
  bool is_invoking(const Component& owner, std::string_view op) const;

  void start_routine(Component& owner, Routine routine);
  void stop_routines(const Component& owner);
  // Ends everything the component had queued (it is being destroyed).
  void forget(const Component& owner);

  // Step 4 of a frame: due calls and routines whose wait is over.
  void run_due();
  // Step 7: routines waiting for the end of the frame.
  void run_end_of_frame();

  std::size_t pending() const;

 private:
  struct RoutineSlot;
  struct Entry {
    double due = 0.0;
    std::uint64_t seq = 0;
    Component* owner = nullptr;
    std::string op;  // a call by name, or empty for a routine
    double period = -1.0;
    std::shared_ptr<RoutineSlot> routine;
    std::int64_t not_before_frame = 0;
    bool dead = false;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  void push(Entry e);
  void resume(const std::shared_ptr<RoutineSlot>& slot);
  void schedule_wait(const std::shared_ptr<RoutineSlot>& slot);
  void run_call(Entry& e);

  const Clock& clock_;
  Log& log_;
  std::vector<Entry> heap_;
  std::vector<std::shared_ptr<RoutineSlot>> waiting_until_;
  std::vector<std::shared_ptr<RoutineSlot>> waiting_end_of_frame_;
  std::vector<std::shared_ptr<RoutineSlot>> routines_;  // every live routine, for stopping
  std::uint64_t seq_ = 0;
};

}  // namespace bl
