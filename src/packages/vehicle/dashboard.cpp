// Dashboard indicator buttons and the on-screen driving controls.
#include <algorithm>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace bl {

namespace {

Button* button_of(GameObject* o) { return o ? o->get_component<Button>() : nullptr; }

// The bus the controls were given, or the scene's bus when none was (or it is gone).
VehicleController* bus_of(const ComponentRef<VehicleController>& given, const Component& controls) {
  if (VehicleController* v = given.get()) return v;
  return VehicleController::find(controls.object().scene());
}

// Binds once: waking and building both wire the buttons.
void wire_button(GameObject* o, Component& target, const char* op, Value arg = {}) {
  Button* b = button_of(o);
  if (!b) return;
  // Target and operation identify a binding and the argument is not compared, so one button can
  // carry an operation just once for a given target.
  for (const auto& existing : b->on_click)
    if (existing.target == &target && existing.op == op) return;
  b->bind(target, op, std::move(arg));
}

GameObject& make_button(GameObject& parent, const char* name, const char* label, Rect rect) {
  GameObject& o = parent.scene().create(name, &parent);
  auto& b = o.add_component<Button>();
  b.rect = rect;
  b.label = label;
  return o;
}

}  // namespace

BL_REFLECT(BusDashboard) {
  b.field("left_button", &BusDashboard::left_button)
      .field("right_button", &BusDashboard::right_button)
      .field("hazard_button", &BusDashboard::hazard_button)
      .op("LeftIndicator", &BusDashboard::left_indicator)
      .op("RightIndicator", &BusDashboard::right_indicator)
      .op("Hazard", &BusDashboard::hazard);
}

void BusDashboard::awake() { wire(); }

// May run before the buttons are assigned, since wire_button passes over null ones, and may be
// repeated once they are.
void BusDashboard::wire() {
  wire_button(left_button, *this, "LeftIndicator");
  wire_button(right_button, *this, "RightIndicator");
  wire_button(hazard_button, *this, "Hazard");
}

void BusDashboard::left_indicator() { toggle(Which::Left, IndicatorState::Left); }
void BusDashboard::right_indicator() { toggle(Which::Right, IndicatorState::Right); }
void BusDashboard::hazard() { toggle(Which::Hazard, IndicatorState::All); }

void BusDashboard::toggle(Which which, IndicatorState state) {
  VehicleController* v = bus_of(vehicle, *this);
  if (!v) return;
  // Pressing the active switch again turns it off, and another switch replaces the state directly:
  // Left, then Right, gives Right without passing through Off.
  v->indicators = v->indicators == state ? IndicatorState::Off : state;
  // Calls a copy, so a hook may add or remove hooks without upsetting the loop. Each hook gets the
  // state after the change, which may be Off.
  auto hooks = on_indicator;
  for (auto& h : hooks)
    if (h) h(which, v->indicators);
}

BL_REFLECT(MobileControls) {
  b.field("accelerate_button", &MobileControls::accelerate_button)
      .field("brake_button", &MobileControls::brake_button)
      .field("steer_left_button", &MobileControls::steer_left_button)
      .field("steer_right_button", &MobileControls::steer_right_button)
      .field("buttons_mode_button", &MobileControls::buttons_mode_button)
      .field("tilt_mode_button", &MobileControls::tilt_mode_button)
      .field("wheel_mode_button", &MobileControls::wheel_mode_button)
      .field("tilt_steering", &MobileControls::tilt_steering)
      .field("wheel_steering", &MobileControls::wheel_steering)
      .property("steering_mode", &MobileControls::steering_mode)
      .op("SetSteeringMode", &MobileControls::set_steering_mode)
      .op("AcceleratePulse", &MobileControls::accelerate_pulse)
      .op("BrakePulse", &MobileControls::brake_pulse)
      .op("SteerLeftPulse", &MobileControls::steer_left_pulse)
      .op("SteerRightPulse", &MobileControls::steer_right_pulse);
}

void MobileControls::awake() { wire(); }

void MobileControls::wire() {
  wire_button(accelerate_button, *this, "AcceleratePulse");
  wire_button(brake_button, *this, "BrakePulse");
  wire_button(steer_left_button, *this, "SteerLeftPulse");
  wire_button(steer_right_button, *this, "SteerRightPulse");
  wire_button(buttons_mode_button, *this, "SetSteeringMode", Value(0));
  wire_button(tilt_mode_button, *this, "SetSteeringMode", Value(1));
  wire_button(wheel_mode_button, *this, "SetSteeringMode", Value(2));
}

// Mode 0 is buttons, 1 tilt and 2 wheel. Two flags hold it, and both false means buttons. Any
// other number leaves the flags alone but still reaches the hooks.
void MobileControls::set_steering_mode(int mode) {
  if (mode >= 0 && mode <= 2) {
    tilt_steering = mode == 1;
    wheel_steering = mode == 2;
  }
  auto hooks = on_steering_mode;
  for (auto& h : hooks)
    if (h) h(mode);
}

// A click lasts only an instant, so it is stretched: held() reports the button as pressed until
// click_hold seconds have run down. A new click restarts the time instead of adding to it.
void MobileControls::accelerate_pulse() { accelerate_pulse_ = click_hold; }
void MobileControls::brake_pulse() { brake_pulse_ = click_hold; }
void MobileControls::steer_left_pulse() { left_pulse_ = click_hold; }
void MobileControls::steer_right_pulse() { right_pulse_ = click_hold; }

// Returns 1 while the button is pressed by a click's pulse, a touch or the left mouse button, and
// 0 otherwise. It also uses up the pulse, so call it once per frame for each control.
float MobileControls::held(GameObject* button, float& pulse) {
  const Input& in = engine().input();
  // Nothing can hold it: answered before the dearer test of whether the button shows.
  if (pulse <= 0.0f && in.touches().empty() && !in.mouse_held(0)) return 0.0f;
  Button* b = button_of(button);
  if (!b || !b->clickable() || !widget_visible(*b)) {
    // A button that is hidden or cannot be clicked loses its pulse, so the press does not carry on
    // when the button returns.
    pulse = 0.0f;
    return 0.0f;
  }
  if (pulse > 0.0f) {
    // With 0.1 s left and frames of 0.02 s, the press lasts about five more frames.
    pulse -= engine().clock().delta_time();
    return 1.0f;
  }
  for (const Touch& t : in.touches())
    if (b->rect.contains(t.position)) return 1.0f;
  return in.mouse_held(0) && b->rect.contains(in.mouse_position()) ? 1.0f : 0.0f;
}

// Builds the frame's axes from the buttons and the chosen steering mode and hands them to the bus.
// The pedals are read in all three modes. The axes are worked out even when there is no bus, so
// that pulses still run down.
void MobileControls::update() {
  VehicleController* v = bus_of(vehicle, *this);
  DriveAxes axes;
  axes.throttle = held(accelerate_button, accelerate_pulse_);
  axes.brake = held(brake_button, brake_pulse_);
  const Input& in = engine().input();
  if (wheel_steering) {
    // The mouse wheel turns the steering wheel (a notch, 0.1 of the axis, is 15 % of a full
    // turn; down turns right); left alone it runs back to the middle. Clicks never steer.
    if (float notches = in.scroll_wheel(); notches != 0.0f) {
      wheel_ = std::clamp(wheel_ - 1.5f * notches, -1.0f, 1.0f);
    } else {
      // Half the axis per second: from full lock the wheel needs 2 s to the middle, where max and
      // min stop it from overshooting.
      float back = 0.5f * engine().clock().delta_time();
      wheel_ = wheel_ > 0 ? std::max(0.0f, wheel_ - back) : std::min(0.0f, wheel_ + back);
    }
    axes.steer = wheel_;
  } else if (tilt_steering) {
    // The mouse stands in for the device's tilt only while its right button is held, so
    // clicking the controls with the left one never steers.
    axes.steer = in.mouse_held(1) ? std::clamp((in.mouse_position().x - 640.0f) / 400.0f, -1.0f, 1.0f) : 0.0f;
  } else {
    // Right is positive, and both buttons together cancel to 0. The buttons give only 0 or 1, so
    // the progressive flag asks the controller to turn the steer gradually rather than jump to
    // full lock.
    axes.steer = held(steer_right_button, right_pulse_) - held(steer_left_button, left_pulse_);
    axes.progressive_steer = true;
  }
  if (v) v->set_touch_axes(axes);
  fade();
}

// Driving with the keys fades the four driving buttons. Moving the mouse over one of them, or any
// touch, brings them back, and because those tests come after the keys they win within the same
// frame.
void MobileControls::fade() {
  const Input& in = engine().input();
  const DriveAxes& keys = in.drive();
  if (keys.throttle != 0.0f || keys.steer != 0.0f || keys.brake != 0.0f) faded_ = true;
  GameObject* buttons[] = {accelerate_button, brake_button, steer_left_button, steer_right_button};
  // Only a moving mouse counts. A pointer left resting on a button would otherwise keep the
  // controls from fading.
  const bool mouse_moved = in.mouse_delta() != Vec2(0.0f);
  for (GameObject* o : buttons)
    if (auto* b = o ? o->get_component<Button>() : nullptr; b && mouse_moved && b->rect.contains(in.mouse_position()))
      faded_ = false;
  if (!in.touches().empty()) faded_ = false;
  const float target = faded_ ? faded_opacity : 1.0f;
  // Real time, so the fade keeps its pace when the game clock is scaled. The lower bound avoids
  // dividing by zero. With fade_seconds at 0.5, a frame of 0.02 s moves the opacity by 0.04.
  const float step = engine().clock().unscaled_delta_time() / std::max(fade_seconds, 0.01f);
  // The min and max stop exactly at the target, so the opacity does not swing around it.
  opacity_ = opacity_ < target ? std::min(target, opacity_ + step) : std::max(target, opacity_ - step);
  for (GameObject* o : buttons)
    if (auto* b = o ? o->get_component<Button>() : nullptr) b->opacity = opacity_;
}

void MobileControls::on_disable() {
  wheel_ = 0.0f;
  // Cleared so that nothing is still pressed or turned when the controls are enabled again. The
  // steering mode is kept.
  accelerate_pulse_ = brake_pulse_ = left_pulse_ = right_pulse_ = 0.0f;
  // The controller adds the last touch axes to the keys in every step, so a throttle held at this
  // moment would go on driving the bus.
  if (VehicleController* v = bus_of(vehicle, *this))
    v->set_touch_axes({});
}

BusDashboard& build_bus_dashboard(GameObject& parent) {
  auto& d = parent.add_component<BusDashboard>();
  d.left_button = &make_button(parent, "left_button", "<", Rect{520, 20, 70, 50});
  d.hazard_button = &make_button(parent, "hazard_button", "!", Rect{605, 20, 70, 50});
  d.right_button = &make_button(parent, "right_button", ">", Rect{690, 20, 70, 50});
  // Wired here because the buttons did not exist when the component was added.
  d.wire();
  return d;
}

MobileControls& build_mobile_controls(GameObject& parent) {
  auto& m = parent.add_component<MobileControls>();
  m.steer_left_button = &make_button(parent, "steer_left_button", "Left", Rect{30, 560, 130, 130});
  m.steer_right_button = &make_button(parent, "steer_right_button", "Right", Rect{180, 560, 130, 130});
  m.brake_button = &make_button(parent, "brake_button", "Brake", Rect{960, 560, 130, 130});
  m.accelerate_button = &make_button(parent, "accelerate_button", "Go", Rect{1110, 520, 140, 170});
  m.buttons_mode_button = &make_button(parent, "buttons_mode_button", "Buttons", Rect{1010, 90, 80, 40});
  m.tilt_mode_button = &make_button(parent, "tilt_mode_button", "Tilt", Rect{1100, 90, 80, 40});
  m.wheel_mode_button = &make_button(parent, "wheel_mode_button", "Wheel", Rect{1190, 90, 80, 40});
  // Needed after the last assignment. Buttons that awake already wired are not bound twice.
  m.wire();
  return m;
}

}  // namespace bl
