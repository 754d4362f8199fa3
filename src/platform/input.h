#pragma once
// Input state of the current frame: keys that went down, the device back key (Escape on the
// desktop), touches, the mouse, the scroll wheel and the bus's drive axes.
#include <array>
#include <string>
#include <vector>

#include "platform/math.h"

namespace bl {

enum class Key {
  Back, G, E, H, Q, R, Z, C, V, F1, F11, F12, Space, Up, Down, Left, Right, W, A, S, D, Enter,
  Escape,
  Count
};

struct Touch {
  int id = 0;
  Vec2 position{0, 0};
  Vec2 delta{0, 0};  // pixels moved during this frame
  bool moved() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

// The bus inputs: throttle -1..1 (negative reverses), steer -1..1, brake 0..1.
struct DriveAxes {
  float throttle = 0.0f;
  float steer = 0.0f;
  float brake = 0.0f;
  // The steer comes from on/off inputs (keys, on-screen buttons): the bus's wheel turns toward
  // it at a rate that falls with speed instead of jumping to it, as a stick's steer does.
  bool progressive_steer = false;
  float steer_speed = 1.0f;  // that rate's factor (the player's keyboard steering speed)
  friend bool operator==(const DriveAxes&, const DriveAxes&) = default;
};

class Input {
 public:
  bool key_down(Key k) const { return down_[idx(k)]; }
  bool key_held(Key k) const { return held_[idx(k)]; }
  // The device back key (Backspace, the gamepad's Back). Escape counts as one too, except where
  // the game gives it a meaning of its own (a drive's pause) and takes it first.
  bool back_down() const { return key_down(Key::Back) || key_down(Key::Escape); }
  const std::vector<Touch>& touches() const { return touches_; }
  Vec2 mouse_position() const { return mouse_position_; }
  Vec2 mouse_delta() const { return mouse_delta_; }
  bool mouse_held(int button) const { return button >= 0 && button < 3 && mouse_held_[button]; }
  bool mouse_down(int button) const { return button >= 0 && button < 3 && mouse_down_[button]; }
  // The "Mouse ScrollWheel" axis of this frame.
  float scroll_wheel() const { return wheel_; }
  const DriveAxes& drive() const { return drive_; }
  // While the game captures keys (a "press a key" prompt) the keyboard and the gamepad's
  // buttons reach only the prompt: no game key goes down, and the name of a key or a button
  // pressed this frame is in typed_key() or typed_button().
  bool key_capture() const { return key_capture_; }
  void set_key_capture(bool on) { key_capture_ = on; }
  const std::string& typed_key() const { return typed_key_; }
  const std::string& typed_button() const { return typed_button_; }

  // A component that acts on a key going down takes it, so those updated after it this frame
  // do not act on the same press (a panel's back key closes that panel only).
  void consume(Key k) { down_[idx(k)] = false; }

 private:
  // The front ends fill the state in through InputFeed (an engine header), never the game.
  friend class InputFeed;
  static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  std::array<bool, static_cast<std::size_t>(Key::Count)> down_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  std::array<bool, 3> mouse_held_{};
  std::array<bool, 3> mouse_down_{};
  std::vector<Touch> touches_;
  Vec2 mouse_position_{0, 0};
  Vec2 mouse_delta_{0, 0};
  float wheel_ = 0.0f;
  DriveAxes drive_;
  bool key_capture_ = false;
  std::string typed_key_;
  std::string typed_button_;
};

}  // namespace bl
