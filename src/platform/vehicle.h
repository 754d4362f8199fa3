#pragma once
// The vehicle controller package: the bus as a raycast vehicle with its engine, inputs,
// indicators and crash handling; its dashboard and on-screen control buttons; a follow camera.
// The game attaches its own reactions through the hook lists, which run after the controller's
// own rules, so it never edits the package.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace bl {

class Scene;

enum class IndicatorState { Off, Left, Right, All };

class VehicleController final : public Component {
  BL_COMPONENT(VehicleController)
 public:
  VehicleController();
  ~VehicleController() override;

  // Tuning (scene data).
  float body_length = 12.0f;           // m: places the axles (read when the bus wakes)
  float eye_height = 1.95f;            // m above the ground: the driver's eye in the cab
  float top_speed_kmh = 90.0f;
  float reverse_speed_kmh = 20.0f;
  float engine_force = 16000.0f;       // N at the driven wheels, whole bus
  float brake_deceleration = 7.0f;     // m/s2 with the brake fully on
  float max_steer_angle = 38.0f;       // degrees at walking pace
  float high_speed_steer_angle = 7.0f; // degrees at top speed
  float steer_speed = 90.0f;           // degrees per second the front wheels turn
  float engine_start_delay = 1.0f;     // seconds from start_engine until the engine runs
  // A collision counts as a crash when it has a contact and its relative speed (m/s) reaches
  // this value.
  float min_collision_force = 5.0f;
  ClipRef crash_sound = nullptr;
  ClipRef engine_start_sound = nullptr;
  ClipRef engine_sound = nullptr;  // looped while the engine runs

  // State.
  bool engine_running() const { return engine_running_; }
  bool engine_starting() const { return starting_; }
  // Speed along the bus's heading in km/h, never negative; exactly 0 while the bus stands.
  float speed_kmh() const;
  // Signed: negative while reversing.
  float forward_speed_kmh() const;
  // The whole body stands: no speed in any direction (sliding sideways counts as moving, which
  // the speed along the heading does not see) and no turning.
  bool standing() const;
  float steer_input() const { return steer_; }
  float throttle_input() const { return throttle_; }
  float brake_input() const { return brake_; }
  // Where the front wheels point, degrees to the right of straight ahead.
  float wheel_angle_deg() const;
  IndicatorState indicators = IndicatorState::Off;
  int crash_count() const { return crashes_; }

  // Starts the engine after `engine_start_delay` (with its sound); nothing if it runs or starts.
  void start_engine();
  // Clears the running flag and the throttle input at once; a pending start is called off.
  void kill_engine();
  // Runs the reset hooks (the game decides how the bus is put back on its wheels).
  void reset_car();
  // Inputs of the on-screen controls (added to the keyboard / gamepad / script axes).
  void set_touch_axes(const DriveAxes& axes) { touch_ = axes; }
  // The steer input one step later when on/off inputs ask for `target`: full lock in 0.6 s at
  // rest, 2 s at 70 km/h and above; back toward the middle twice as fast.
  static float progressive_steer(float current, float target, float speed_kmh, float dt);

  // Hooks, each run after the controller's own handling, in the order they were added. Zone
  // hooks see each trigger once, however many of the bus's colliders touch it: enter when the
  // first touches, stay once per physics step, exit when the last leaves.
  std::vector<std::function<void(Collider& zone)>> on_zone_enter, on_zone_stay, on_zone_exit;
  // Collisions that count as crashes (after the crash sound).
  std::vector<std::function<void(const Collision&)>> on_crash;
  std::vector<std::function<void()>> on_reset;

  // The controller of the bus in a scene: on the showing object tagged "Player" (or its
  // root), else the first showing controller in creation order; null if none.
  static VehicleController* find(Scene& scene);

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void fixed_update() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;
  void on_trigger_stay(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
  void on_collision_enter(const Collision& c) override;

  // Named operations.
  void engine_started();

 private:
  struct Impl;
  struct ZoneContact {
    Collider* zone;
    int touching;
    std::int64_t stayed_step;
  };
  void read_inputs();
  DriveAxes touch_;
  float throttle_ = 0.0f, steer_ = 0.0f, brake_ = 0.0f;
  float wheel_angle_ = 0.0f;  // radians
  float rest_time_ = 0.0f;
  bool engine_running_ = false;
  bool starting_ = false;
  int crashes_ = 0;
  std::int64_t step_ = 0;
  std::vector<ZoneContact> zones_;
  std::unique_ptr<Impl> impl_;
};

// The controller of a bus object, kept while the same object is asked about: code that follows
// the bus every frame looks it up once instead of searching the object's components each time.
class BusControllerRef {
 public:
  VehicleController* of(const GameObject* bus) {
    if (!bus) return nullptr;
    if (!controller_ || &controller_->object() != bus) controller_ = bus->get_component<VehicleController>();
    return controller_.get();
  }

 private:
  ComponentRef<VehicleController> controller_;
};

// The bus's sounds beside its engine: the air brakes' hiss when it comes to a stand, the
// indicators' tick, the reverse beeper and a tyre squeal when it slides sideways. equip_bus
// adds it.
class BusSounds : public Component {
  BL_COMPONENT(BusSounds)
 public:
  ClipRef air_brake = nullptr;
  ClipRef tick = nullptr;
  ClipRef reverse_beep = nullptr;
  ClipRef squeal = nullptr;
  float tick_period = 0.4f;
  float beep_period = 0.9f;
  float squeal_slip = 3.0f;  // m/s sideways where the tyres start to squeal

  void awake() override;
  void update() override;

 private:
  void repeat_while(bool on, float& due_in, float period, float dt, ClipRef clip, float volume);

  BusControllerRef vehicle_;
  AudioSource* one_shots_ = nullptr;
  AudioSource* squeal_source_ = nullptr;
  float tick_in_ = 0.0f, beep_in_ = 0.0f;
  bool rolling_ = false;
};

// How a city bus is built: its paint, length and weight.
struct BusBuild {
  Color color{0.95f, 0.75f, 0.15f, 1};
  float length = 12.0f;  // m
  float mass = 12000.0f; // kg
  std::string model = "bus0";
  Vec3 model_size{2.84f, 3.0f, 12.0f};  // the box the model fills, its bottom on the ground
  float eye_height = 1.95f;  // m: the driver's eye, low enough under the cab's roof to see the sky
};

// Equips `bus` (a template root) as a city bus: tag "Player", its rigid body, its body
// collider, a child "Player_collider" (tag "Player_collider") with a collider, a mesh, a sound
// source and the controller. The origin is on the ground under the middle of the body, so a bus
// put at a ground-level point stands on its wheels. Call it after the template's own indexed
// children are made.
VehicleController& equip_bus(GameObject& bus, const BusBuild& build = {});
inline VehicleController& equip_bus(GameObject& bus, Color color) { return equip_bus(bus, BusBuild{color}); }

// The dashboard: indicator buttons. Each button sets the controller's indicator state (a second
// press of the same button switches it off), then runs `on_indicator` with the button and the
// new state.
class BusDashboard : public Component {
  BL_COMPONENT(BusDashboard)
 public:
  enum class Which { Left, Right, Hazard };
  ObjectRef left_button;
  ObjectRef right_button;
  ObjectRef hazard_button;
  ComponentRef<VehicleController> vehicle;  // the scene's bus when not set
  std::vector<std::function<void(Which, IndicatorState)>> on_indicator;

  void awake() override;
  // Binds the buttons to the operations below (once; waking does it too).
  void wire();
  void left_indicator();
  void right_indicator();
  void hazard();

 private:
  void toggle(Which which, IndicatorState state);
};

// The on-screen controls: accelerate, brake, steer left and right while held (or for a short
// pulse after a click), and the three steering modes: 0 buttons (and keys), 1 tilt (a stick, or
// the mouse's sideways place while its right button is held), 2 steering wheel (the mouse
// wheel turns it).
class MobileControls : public Component {
  BL_COMPONENT(MobileControls)
 public:
  ObjectRef accelerate_button;
  ObjectRef brake_button;
  ObjectRef steer_left_button;
  ObjectRef steer_right_button;
  ObjectRef buttons_mode_button;
  ObjectRef tilt_mode_button;
  ObjectRef wheel_mode_button;
  ComponentRef<VehicleController> vehicle;  // the scene's bus when not set
  bool tilt_steering = false;
  bool wheel_steering = false;
  float click_hold = 0.25f;  // seconds a click holds its input
  // Once the bus is driven from the keyboard or a gamepad the four driving buttons fade to
  // `faded_opacity`; the mouse moving over one of them (or a touch) brings them back.
  float faded_opacity = 0.15f;
  float fade_seconds = 0.35f;
  float opacity() const { return opacity_; }
  // Run after every steering-mode choice, with the mode asked for.
  std::vector<std::function<void(int mode)>> on_steering_mode;

  int steering_mode() const { return wheel_steering ? 2 : (tilt_steering ? 1 : 0); }
  void set_steering_mode(int mode);

  void awake() override;
  void wire();
  void update() override;
  void on_disable() override;
  // A click holds that input for `click_hold` seconds.
  void accelerate_pulse();
  void brake_pulse();
  void steer_left_pulse();
  void steer_right_pulse();

 private:
  float held(GameObject* button, float& pulse);
  float accelerate_pulse_ = 0, brake_pulse_ = 0, left_pulse_ = 0, right_pulse_ = 0;
  float wheel_ = 0.0f;  // steering-wheel position -1..1
  void fade();
  float opacity_ = 1.0f;
  bool faded_ = false;
};

// Follows the bus from behind and above, or rides in the driver's seat. Behind the bus it never
// enters static geometry: a sphere swept from the bus toward the camera pulls it in before a
// wall (at once when the wall is closer than `wall_radius`, smoothly inside a margin around
// it) and it eases back out when the view clears. It sits a little farther and higher as the
// bus goes faster. While `held` (the game holds the view at a stop or the finish) it follows
// slowly instead. Switched off (set_enabled(false)) it holds the view where it is.
class FollowCamera : public Component {
  BL_COMPONENT(FollowCamera)
 public:
  enum class View { Behind, Driver };
  ObjectRef target;  // the scene's bus when not set
  float distance = 14.0f;
  float height = 5.5f;
  float look_height = 2.0f;
  float smooth_time = 0.25f;
  float held_smooth_time = 1.2f;
  bool held = false;
  // At the bus's top speed the camera sits this much farther back and higher.
  float speed_distance = 4.0f;
  float speed_height = 1.2f;
  float wall_radius = 0.6f;   // kept clear of every wall (the near plane is 0.3 m)
  float wall_margin = 0.8f;   // the pull-in starts this far before the wall
  float ease_out_time = 0.6f;

  // The driver's view is chosen for the whole run of the game: a restart or the next level
  // keeps it. The V key (a gamepad button maps to it) switches.
  static View chosen_view;
  View view() const { return chosen_view; }
  void toggle_view();

  void late_update() override;

 private:
  void follow_behind(GameObject& t);
  void ride_in_seat(GameObject& t);
  void show_cockpit(bool on);
  BusControllerRef target_controller_;
  Vec3 velocity_{0, 0, 0};
  float reach_ = 1.0f;  // the share of the camera's distance the walls allow, eased
  float reach_velocity_ = 0.0f;
  bool placed_ = false;
  GameObject* cockpit_ = nullptr;
};

// Builds the dashboard and the on-screen controls as widgets under `parent` (the driving HUD).
BusDashboard& build_bus_dashboard(GameObject& parent);
MobileControls& build_mobile_controls(GameObject& parent);

}  // namespace bl
