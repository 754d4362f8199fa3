#include "app/desktop/frame_pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace bl {

FrameLimiter::FrameLimiter(double frames_per_second)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / std::clamp(frames_per_second, 1.0, 1000.0)))) {}

void FrameLimiter::wait() {
  Clock::time_point now = Clock::now();
  if (next_ == Clock::time_point{} || now > next_ + period_) next_ = now;
  next_ += period_;
  std::this_thread::sleep_until(next_);
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.0;
  std::size_t rank = static_cast<std::size_t>(std::ceil(std::clamp(p, 0.0, 1.0) * samples.size()));
  std::size_t index = rank == 0 ? 0 : rank - 1;
  std::nth_element(samples.begin(), samples.begin() + index, samples.end());
  return samples[index];
}

void FrameStats::add(double frame_ms, double own_ms) {
  frame_ms_.push_back(frame_ms);
  own_ms_.push_back(own_ms);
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

}  // namespace bl
