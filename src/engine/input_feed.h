#pragma once
// The write side of Input: what the front ends (the window, the headless runner), the script
// runner and the autopilot put in before each frame. The game reads Input and cannot include
// this header, so it cannot press a key or drive the bus by hand.
#include <string>
#include <vector>

#include "platform/input.h"

namespace bl {

class InputFeed {
 public:
  explicit InputFeed(Input& input) : in_(input) {}

  // Before each frame: what went down last frame is no longer new.
  void begin_frame() {
    in_.down_.fill(false);
    in_.mouse_down_.fill(false);
    in_.mouse_delta_ = Vec2(0, 0);
    in_.wheel_ = 0.0f;
    in_.typed_key_.clear();
    in_.typed_button_.clear();
    for (auto& t : in_.touches_) t.delta = Vec2(0, 0);
  }
  void press(Key k) { in_.down_[Input::idx(k)] = in_.held_[Input::idx(k)] = true; }
  void release(Key k) { in_.held_[Input::idx(k)] = false; }
  void type_key(std::string name) { in_.typed_key_ = std::move(name); }
  void type_button(std::string name) { in_.typed_button_ = std::move(name); }
  void set_mouse(Vec2 pos) {
    in_.mouse_delta_ += pos - in_.mouse_position_;
    in_.mouse_position_ = pos;
  }
  void mouse_button(int button, bool held) {
    if (button < 0 || button >= 3) return;
    if (held && !in_.mouse_held_[button]) in_.mouse_down_[button] = true;
    in_.mouse_held_[button] = held;
  }
  void add_wheel(float w) { in_.wheel_ += w; }
  std::vector<Touch>& touches() { return in_.touches_; }
  void set_drive(const DriveAxes& d) { in_.drive_ = d; }

 private:
  Input& in_;
};

}  // namespace bl
