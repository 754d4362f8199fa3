#pragma once
// How the desktop's keyboard, mouse and gamepad reach the game's Input: key codes to the game's
// keys (Escape is the back key), gamepad buttons to the same keys, and the drive axes from the
// held keys and the gamepad's sticks and triggers.
#include <optional>

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>

#include "platform/input.h"
#include "platform/player_options.h"

namespace bl {

// The player's rebound keys and buttons (options.keys, options.buttons) take their actions; the
// rest keep their places.
std::optional<Key> key_from_sdl(SDL_Keycode code, const PlayerOptions& options = {});
std::optional<Key> key_from_gamepad(SDL_GameControllerButton button, const PlayerOptions& options = {});
// The name the options use for a controller button ("" for one the game does not know).
std::string gamepad_button_name(SDL_GameControllerButton button);

struct GamepadAxes {
  float left_x = 0.0f;         // -1..1, right positive
  float left_trigger = 0.0f;   // 0..1: reverse
  float right_trigger = 0.0f;  // 0..1: throttle
};

// Reads a connected controller's axes (zero when none).
GamepadAxes read_gamepad(SDL_GameController* pad);

// The player's feel of the steering: how far a full key or stick turns the wheel, the stick's
// dead zone, and how fast held keys turn the wheel.
struct SteeringFeel {
  float sensitivity = 1.0f;
  float dead_zone = 0.15f;
  float keyboard_speed = 1.0f;
};

// Arrows or WASD drive, space brakes (as does the gamepad's brake button, mapped to space);
// the left stick steers past its dead zone, the right trigger drives on, the left reverses.
DriveAxes drive_axes(const Input& input, const GamepadAxes& pad, const SteeringFeel& feel = {});

}  // namespace bl
