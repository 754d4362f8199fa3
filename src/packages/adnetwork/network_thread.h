#pragma once
// The ad network's own thread. Work is posted for a time on the network's clock, and that clock
// moves only when the app publishes its unscaled time, once a frame; `advance` then waits until
// everything due has run. So events still arrive on another thread, as a real network's do, but
// always within the same frame on every run of a script.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace bl {

class NetworkThread {
 public:
  NetworkThread();
  ~NetworkThread();  // drops what is still queued and joins the thread
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // The network's clock: the latest published time.
  double now() const;
  // Runs `work` on the network thread once the clock reaches `due` (ties in posting order).
  // Safe from any thread, including from work running on the network thread.
  void post(double due, std::function<void()> work);
  void post_after(double delay, std::function<void()> work);

  // Moves the clock to `time` (never back) and lets the thread run what is due, without waiting.
  void publish(double time);
  // Waits until everything due by the published time has run, including work it posted.
  // Never call it from the network thread.
  void wait_delivered();
  void advance(double time) {
    publish(time);
    wait_delivered();
  }
  bool on_network_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Item {
    double due;
    std::uint64_t seq;
    std::function<void()> work;
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  bool due_locked() const;
  void run();

  mutable std::mutex mutex_;
  std::condition_variable work_cv_;
  std::condition_variable idle_cv_;
  std::priority_queue<Item, std::vector<Item>, Later> queue_;
  std::uint64_t next_seq_ = 0;
  double now_ = 0.0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace bl
