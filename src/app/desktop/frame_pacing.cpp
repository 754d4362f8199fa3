/*
 * Spaces frames at a fixed period and turns recorded frame times into summary figures.
 * FrameLimiter remembers the last due moment, and each wait moves it on by one period or restarts
 * it from now. FrameStats keeps the samples of each frame and works out percentiles and shares
 * only when asked.
 */
#include "app/desktop/frame_pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>

namespace bl {

namespace {
// How long before a present's moment a precise wait stops sleeping and spins: past the OS's
// usual wake-up lateness, short enough to cost little CPU.
constexpr auto spin_margin = std::chrono::microseconds(1500);
}  // namespace

// The clamp keeps the period between 1 ms and 1 s, so a rate of 0 does not divide by zero.
FrameLimiter::FrameLimiter(double frames_per_second)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::clamp(frames_per_second, 1.0, 1000.0)))) {}

FrameLimiter::Clock::time_point FrameLimiter::next_due(Clock::time_point now) {
  // The epoch value means no frame yet, so the first is due at once. With a 10 ms period and a
  // last due of 100, a frame at 104 waits for 110, while one at 125 is due at 125 and the next at
  // 135.
  if (next_ != Clock::time_point{}) next_ += period_;
  if (next_ == Clock::time_point{} || next_ < now) next_ = now;
  return next_;
}

void FrameLimiter::wait(bool precise) {
  const Clock::time_point due = next_due(Clock::now());
  if (!precise) {
    std::this_thread::sleep_until(due);
    return;
  }
  std::this_thread::sleep_until(due - spin_margin);
  while (Clock::now() < due) std::this_thread::yield();
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.0;
  // Five samples at p 0.5 give ceil(2.5) = rank 3, index 2; p 0 gives rank 0, which is held at
  // index 0.
  std::size_t rank = static_cast<std::size_t>(std::ceil(std::clamp(p, 0.0, 1.0) * samples.size()));
  std::size_t index = rank == 0 ? 0 : rank - 1;
  std::nth_element(samples.begin(), samples.begin() + index, samples.end());
  return samples[index];
}

void FrameStats::add(double frame_ms, const StageTimes& own_ms) {
  frame_ms_.push_back(frame_ms);
  // Stages are summed per frame, so own_p99 ranks whole frames and need not equal the sum of the
  // stages' p99s.
  own_ms_.push_back(std::accumulate(own_ms.begin(), own_ms.end(), 0.0));
  for (std::size_t i = 0; i < own_ms.size(); ++i) stage_ms_[i].push_back(own_ms[i]);
}

std::string FrameStats::summary() const {
  double p50 = frame_p50(), p99 = frame_p99();
  const double longest = frame_ms_.empty() ? 0.0 : *std::max_element(frame_ms_.begin(), frame_ms_.end());
  char text[240];
  std::snprintf(text, sizeof text,
                "frames %zu, frame p50 %.3f ms, p99 %.3f ms, p99/p50 %.3f, longest %.3f ms, main thread p99 %.3f ms",
                frames(), p50, p99, p50 > 0 ? p99 / p50 : 0.0, longest, own_p99());
  return text;
}

std::string FrameStats::stage_summary() const {
  const double total = std::accumulate(own_ms_.begin(), own_ms_.end(), 0.0);
  std::string out = "main thread:";
  for (std::size_t i = 0; i < stage_ms_.size(); ++i) {
    const auto& ms = stage_ms_[i];
    const double share = total > 0 ? 100.0 * std::accumulate(ms.begin(), ms.end(), 0.0) / total : 0.0;
    char text[80];
    std::snprintf(text, sizeof text, "%s %s %.0f%% (p99 %.3f ms)", i ? "," : "", frame_stage_names[i], share,
                  percentile(ms, 0.99));
    out += text;
  }
  return out;
}

}  // namespace bl
