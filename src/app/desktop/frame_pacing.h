#pragma once
// Frame pacing without vsync (Xvfb grants none): a limiter that holds presents to a fixed frame
// rate, and the frame-time figures of the render benchmark.
#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace bl {

class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameLimiter(double frames_per_second);
  // The moment the frame ending at `now` may be presented: one period after the last one. A
  // frame that missed its moment is due at once and starts a new schedule from `now`, so it
  // neither waits a further period nor makes later frames hurry.
  Clock::time_point next_due(Clock::time_point now);
  // Waits until the next frame is due. `precise` sleeps to just short of it and spins the rest,
  // for a present on time (the OS wakes sleepers late under load); otherwise it only sleeps.
  void wait(bool precise);
  Clock::duration period() const { return period_; }

 private:
  Clock::duration period_;
  Clock::time_point next_{};
};

// The value below which `p` (0..1) of the samples lie (nearest rank); 0 for no samples.
double percentile(std::vector<double> samples, double p);

// The main thread's own work in a frame, by stage (CPU time of the thread, the GL driver's part
// left out).
enum class FrameStage { Game, Gather, Paint, Count };
inline constexpr std::array<const char*, static_cast<std::size_t>(FrameStage::Count)> frame_stage_names = {
    "game", "gather", "paint"};
using StageTimes = std::array<double, static_cast<std::size_t>(FrameStage::Count)>;

class FrameStats {
 public:
  // One frame: its present-to-present interval and the main thread's own work by stage, in
  // milliseconds.
  void add(double frame_ms, const StageTimes& own_ms);
  std::size_t frames() const { return frame_ms_.size(); }
  // "frames N, frame p50 X ms, p99 Y ms, p99/p50 R, longest L ms, main thread p99 Z ms".
  std::string summary() const;
  // "main thread: game S% (p99 X ms), gather ..." : each stage's share of the main thread's
  // own time over the run, and its own p99.
  std::string stage_summary() const;
  double frame_p50() const { return percentile(frame_ms_, 0.5); }
  double frame_p99() const { return percentile(frame_ms_, 0.99); }
  double own_p99() const { return percentile(own_ms_, 0.99); }

 private:
  std::vector<double> frame_ms_;
  std::vector<double> own_ms_;
  std::array<std::vector<double>, static_cast<std::size_t>(FrameStage::Count)> stage_ms_;
};

}  // namespace bl
