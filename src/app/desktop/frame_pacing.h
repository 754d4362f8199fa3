#pragma once
// Frame pacing without vsync (Xvfb grants none): a limiter that sleeps to a fixed frame rate,
// and the frame-time figures of the render benchmark.
#include <chrono>
#include <string>
#include <vector>

namespace bl {

class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameLimiter(double frames_per_second);
  // Sleeps until the next frame is due. A frame that ran late starts a new schedule instead of
  // making later frames hurry.
  void wait();

 private:
  Clock::duration period_;
  Clock::time_point next_{};
};

// The value below which `p` (0..1) of the samples lie (nearest rank); 0 for no samples.
double percentile(std::vector<double> samples, double p);

class FrameStats {
 public:
  // One frame: its whole time and the main thread's own part of it, in milliseconds.
  void add(double frame_ms, double own_ms);
  std::size_t frames() const { return frame_ms_.size(); }
  // "frames N, frame p50 X ms, p99 Y ms, p99/p50 R, longest L ms, main thread p99 Z ms".
  std::string summary() const;
  double frame_p50() const { return percentile(frame_ms_, 0.5); }
  double frame_p99() const { return percentile(frame_ms_, 0.99); }
  double own_p99() const { return percentile(own_ms_, 0.99); }

 private:
  std::vector<double> frame_ms_;
  std::vector<double> own_ms_;
};

}  // namespace bl
