#pragma once
// The player's own options (sound, display, controls, traffic, help), kept in a file of their
// own beside the saved progress and never in the settings store. Every value has a range; a
// value outside it reads as the nearest one inside.
#include <cstdint>
#include <map>
#include <string>

namespace bl {

enum class DisplayMode { Windowed, Borderless, Fullscreen };
enum class VsyncMode { Off, On, Adaptive };
enum class RenderQuality { Low, High };

struct PlayerOptions {
  float master_volume = 1.0f;  // 0..1
  float music_volume = 1.0f;   // 0..1
  float effects_volume = 1.0f; // 0..1
  DisplayMode display = DisplayMode::Windowed;
  VsyncMode vsync = VsyncMode::On;
  int frame_cap = 60;          // 30..240 frames a second, when vsync is off or not granted
  float ui_scale = 1.0f;       // 0.5..3 (large screens)
  RenderQuality quality = RenderQuality::High;
  float steering_sensitivity = 1.0f;     // 0.25..2: how far a full key or stick turns the wheel
  float keyboard_steering_speed = 1.0f;  // 0.25..3: how fast a held key turns the wheel
  float gamepad_dead_zone = 0.15f;       // 0..0.5 of the stick's travel
  int traffic = 50;                      // 0..50 vehicles
  bool route_guidance = true;
  bool pause_on_focus_loss = true;
  bool colour_safe_hud = false;  // gates, zones and damage told apart by shape as well as colour
  // Rebound keys and gamepad buttons: an action's name (see key_bindings.h) to the name of its
  // key or button; the actions not listed keep their defaults.
  std::map<std::string, std::string> keys;
  std::map<std::string, std::string> buttons;

  friend bool operator==(const PlayerOptions&, const PlayerOptions&) = default;
};

// Each value brought into its range (NaN reads as the default).
PlayerOptions clamped(PlayerOptions o);

// The options as the app holds them: read at start, saved when the player changes one.
class PlayerOptionsService {
 public:
  virtual ~PlayerOptionsService() = default;
  virtual const PlayerOptions& options() const = 0;
  // Takes the new values (clamped), applies what the engine owns and writes the file.
  virtual void set_options(const PlayerOptions& o) = 0;
  // Counts changes, so a front end can pick them up once.
  virtual std::uint64_t options_revision() const = 0;
};

}  // namespace bl
