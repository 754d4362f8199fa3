/*
 * Runs delayed calls by name and routines from one heap, earliest due time first. invoke and
 * schedule_wait push entries; run_due pops the due ones and hands them to run_call or resume. A
 * routine that has more to do passes through schedule_wait again, onto the heap or onto the list
 * for conditions or for the end of the frame. Stopping sets dead flags that the loops skip later.
 * Entries and slots hold plain owner pointers, so forget must run before an owner goes away.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/object.h"

namespace bl {

namespace {
// Times are sums of float frame times: compare with a little slack so a call due at 1 s runs
// on the frame whose clock reads 0.9999999.
constexpr double time_epsilon = 1e-6;
// More runs than this in one frame means something keeps rescheduling itself at once.
constexpr int max_runs_per_frame = 100000;
}  // namespace

// Shared between routines_ and whichever entry or wait list will resume it, so after a stop the
// holder can still read dead.
struct Scheduler::RoutineSlot {
  Routine routine;
  Component* owner = nullptr;
  bool running = false;
  bool dead = false;
};

Scheduler::Scheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {}
Scheduler::~Scheduler() = default;

void Scheduler::push(Entry e) {
  heap_.push_back(std::move(e));
  // Later compares backwards, which puts the earliest entry at the front of the heap.
  std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::invoke(Component& owner, std::string_view op, double delay, double period) {
  Entry e;
  e.due = clock_.time() + std::max(0.0, delay);
  e.seq = ++seq_;
  e.owner = &owner;
  e.op = std::string(op);
  // Negative runs once, zero repeats every frame, positive repeats at that interval.
  e.period = period;
  push(std::move(e));
}

void Scheduler::cancel(const Component& owner, std::string_view op) {
  // Entries are only marked, since erasing from the middle would break the heap order; run_due
  // drops them when they come up.
  for (auto& e : heap_)
    if (e.owner == &owner && !e.routine && (op.empty() || e.op == op)) e.dead = true;
}

bool Scheduler::is_invoking(const Component& owner, std::string_view op) const {
  return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) {
    return !e.dead && e.owner == &owner && !e.routine && e.op == op;
  });
}

void Scheduler::start_routine(Component& owner, Routine routine) {
  if (!routine.valid()) return;
  auto slot = std::make_shared<RoutineSlot>();
  slot->routine = std::move(routine);
  slot->owner = &owner;
  // Listed before the first step, which runs right here, so that a routine stopping its owner's
  // routines in that step is found.
  routines_.push_back(slot);
  resume(slot);
}

void Scheduler::stop_routines(const Component& owner) {
  std::erase_if(routines_, [&](const std::shared_ptr<RoutineSlot>& slot) {
    if (slot->owner != &owner) return false;
    slot->dead = true;
    // A routine that hides its own object is still on the stack: it ends when it returns.
    if (!slot->running) slot->routine.reset();
    return true;
  });
}

void Scheduler::forget(const Component& owner) {
  cancel(owner, {});
  stop_routines(owner);
}

void Scheduler::resume(const std::shared_ptr<RoutineSlot>& slot) {
  if (slot->dead) return;
  slot->running = true;
  slot->routine.resume();
  slot->running = false;
  // Stopped during its own step: stop_routines left the routine for this point to free.
  if (slot->dead) {
    slot->routine.reset();
    return;
  }
  if (slot->routine.done()) {
    slot->dead = true;
    slot->routine.reset();
    std::erase(routines_, slot);
    return;
  }
  schedule_wait(slot);
}

void Scheduler::schedule_wait(const std::shared_ptr<RoutineSlot>& slot) {
  const RoutineWait& wait = slot->routine.wait();
  Entry e;
  e.seq = ++seq_;
  e.owner = slot->owner;
  e.routine = slot;
  switch (wait.kind) {
    case RoutineWait::Kind::Seconds:
      e.due = clock_.time() + std::max(0.0, wait.seconds);
      push(std::move(e));
      break;
    case RoutineWait::Kind::EndOfFrame:
      waiting_end_of_frame_.push_back(slot);
      break;
    case RoutineWait::Kind::Until:
      waiting_until_.push_back(slot);
      break;
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::None:
      e.due = clock_.time();
      // It is due at once, so without the frame bound run_due would resume it again in the same
      // pass.
      e.not_before_frame = clock_.frame_count() + 1;
      push(std::move(e));
      break;
  }
}

void Scheduler::run_call(Entry& e) {
  Component* owner = e.owner;
  std::string op = e.op;
  if (e.period >= 0.0) {
    // Queued again before it runs, so the call may cancel itself; a call that fell behind
    // runs once for every period that has passed.
    Entry next = e;
    // Counted from the due time, not the clock, so late frames add no drift. Due at 1.0 with
    // period 0.5 and the clock at 2.1, it runs for 1.0, 1.5 and 2.0 in one pass and next waits for
    // 2.5.
    if (e.period > 0.0) {
      next.due = e.due + e.period;
    } else {
      next.due = clock_.time();
      next.not_before_frame = clock_.frame_count() + 1;
    }
    push(std::move(next));
  }
  if (!owner->call(op)) log_.line("No operation \"" + op + "\" on " + owner->class_info().name);
}

void Scheduler::run_due() {
  const double now = clock_.time() + time_epsilon;
  const std::int64_t frame = clock_.frame_count();
  std::vector<Entry> next_frame;
  int runs = 0;
  while (!heap_.empty() && heap_.front().due <= now) {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    if (e.dead || (e.routine && e.routine->dead)) continue;
    if (e.not_before_frame > frame) {
      // Held aside until the loop ends; pushed back now, it would come up again at once.
      next_frame.push_back(std::move(e));
      continue;
    }
    if (++runs > max_runs_per_frame) {
      log_.line("Scheduler overflow: a call keeps rescheduling itself within one frame");
      break;
    }
    if (e.routine)
      resume(e.routine);
    else
      run_call(e);
  }
  for (auto& e : next_frame) push(std::move(e));

  // The list is taken whole, so a routine that begins another conditional wait in this loop is
  // first tested in the next pass. An empty condition counts as met.
  auto until = std::move(waiting_until_);
  waiting_until_.clear();
  for (auto& slot : until) {
    if (slot->dead) continue;
    const auto& condition = slot->routine.wait().until;
    if (!condition || condition())
      resume(slot);
    else
      waiting_until_.push_back(slot);
  }
}

void Scheduler::run_end_of_frame() {
  // Taken whole as above: a routine that waits for the end of the frame again resumes at the next
  // call.
  auto waiting = std::move(waiting_end_of_frame_);
  waiting_end_of_frame_.clear();
  for (auto& slot : waiting) resume(slot);
}

// Counts live heap entries only, not routines on the two wait lists.
std::size_t Scheduler::pending() const {
  return static_cast<std::size_t>(
      std::count_if(heap_.begin(), heap_.end(), [](const Entry& e) { return !e.dead; }));
}

}  // namespace bl
