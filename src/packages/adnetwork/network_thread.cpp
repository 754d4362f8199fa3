#include "packages/adnetwork/network_thread.h"

namespace bl {

namespace {
// Answers are scheduled as "now + delay" in doubles; a hair of slack keeps a 0.5 s answer on
// the 30th frame of 1/60 s instead of sliding to the 31st through rounding.
constexpr double due_slack = 1e-9;
}  // namespace

NetworkThread::NetworkThread() : thread_([this] { run(); }) {}

NetworkThread::~NetworkThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_cv_.notify_all();
  idle_cv_.notify_all();
  thread_.join();
}

double NetworkThread::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void NetworkThread::post(double due, std::function<void()> work) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    queue_.push(Item{due, next_seq_++, std::move(work)});
    wake = due_locked();
  }
  if (wake) work_cv_.notify_one();
}

void NetworkThread::post_after(double delay, std::function<void()> work) {
  std::unique_lock lock(mutex_);
  double due = now_ + (delay > 0.0 ? delay : 0.0);
  lock.unlock();
  post(due, std::move(work));
}

void NetworkThread::publish(double time) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (time > now_) now_ = time;
    wake = due_locked();
  }
  // Most frames have nothing due: then the thread sleeps on and the frame pays only the lock.
  if (wake) work_cv_.notify_one();
}

void NetworkThread::wait_delivered() {
  std::unique_lock lock(mutex_);
  idle_cv_.wait(lock, [this] { return stop_ || (!busy_ && !due_locked()); });
}

bool NetworkThread::due_locked() const {
  return !queue_.empty() && queue_.top().due <= now_ + due_slack;
}

void NetworkThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_cv_.wait(lock, [this] { return stop_ || due_locked(); });
    if (stop_) return;
    // The queue's top is const: take a copy of the work before popping it.
    std::function<void()> work = queue_.top().work;
    queue_.pop();
    busy_ = true;
    lock.unlock();
    work();
    work = nullptr;  // release what it captured before the main thread may go on
    lock.lock();
    busy_ = false;
    if (!due_locked()) idle_cv_.notify_all();
  }
}

}  // namespace bl
