#pragma once
// The game clock. `time` is scaled seconds since the app started; `delta_time` is the real
// frame time times the time scale (0 while paused). Physics steps 0.02 s of scaled time.
#include <cstdint>

namespace bl {

class Clock {
 public:
  static constexpr double fixed_step = 0.02;

  double time() const { return time_; }
  float delta_time() const { return in_fixed_step_ ? static_cast<float>(fixed_step) : delta_; }
  double unscaled_time() const { return unscaled_time_; }
  float unscaled_delta_time() const { return unscaled_delta_; }
  float time_scale() const { return scale_; }
  void set_time_scale(float s) { scale_ = s < 0 ? 0 : s; }
  float fixed_delta_time() const { return static_cast<float>(fixed_step); }
  std::int64_t frame_count() const { return frames_; }

 private:
  // The frame loop moves the clock on; the game only reads it and sets the time scale.
  friend class App;
  void begin_frame(float real_dt) {
    unscaled_delta_ = real_dt;
    unscaled_time_ += real_dt;
    delta_ = real_dt * scale_;
    time_ += delta_;
    ++frames_;
  }
  void set_in_fixed_step(bool in) { in_fixed_step_ = in; }

  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  float delta_ = 0.0f;
  float unscaled_delta_ = 0.0f;
  float scale_ = 1.0f;
  std::int64_t frames_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace bl
