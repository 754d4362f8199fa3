/*
 * Turns SDL key codes and controller buttons into the game's keys, and folds held keys and a
 * gamepad reading into one set of drive axes. Both key translators ask the player's bindings first
 * and use their fixed table only when no action matches. read_gamepad scales the raw axes;
 * drive_axes then applies the dead zones and mixes in the keys.
 */
#include "app/desktop/desktop_input.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keyboard.h>

#include "platform/key_bindings.h"

namespace bl {

std::optional<Key> key_from_sdl(SDL_Keycode code, const PlayerOptions& options) {
  // The player's keys first: a key taken for an action does that action and nothing else.
  if (const KeyAction* action = action_for_input(options, SDL_GetKeyName(code), Device::Keyboard)) return action->key;
  switch (code) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: case SDLK_AC_BACK: return Key::Back;
    case SDLK_g: return Key::G;
    case SDLK_F1: return Key::F1;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    default: return std::nullopt;
  }
}

std::string gamepad_button_name(SDL_GameControllerButton button) {
  const auto i = static_cast<std::size_t>(button);
  // SDL's invalid button is -1, which the cast turns into a huge index, so the sign is tested on
  // the uncast value.
  return button >= 0 && i < gamepad_buttons.size() ? gamepad_buttons[i] : "";
}

std::optional<Key> key_from_gamepad(SDL_GameControllerButton button, const PlayerOptions& options) {
  // The player's buttons first, as with keys; the menu's buttons keep their places otherwise.
  if (const KeyAction* action = action_for_input(options, gamepad_button_name(button), Device::Gamepad))
    return action->key;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_B: return Key::Back;
    case SDL_CONTROLLER_BUTTON_BACK: return Key::Back;
    case SDL_CONTROLLER_BUTTON_START: return Key::Enter;
    case SDL_CONTROLLER_BUTTON_GUIDE: return Key::F1;
    default: return std::nullopt;
  }
}

GamepadAxes read_gamepad(SDL_GameController* pad) {
  GamepadAxes axes;
  if (!pad) return axes;
  auto norm = [&](SDL_GameControllerAxis a) {
    // SDL axes run from -32768 to 32767, so full left divides to just past -1 and the clamp brings
    // it back.
    return std::clamp(SDL_GameControllerGetAxis(pad, a) / 32767.0f, -1.0f, 1.0f);
  };
  axes.left_x = norm(SDL_CONTROLLER_AXIS_LEFTX);
  axes.left_trigger = std::max(0.0f, norm(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  axes.right_trigger = std::max(0.0f, norm(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  return axes;
}

namespace {

// Values inside the dead zone read 0; the rest is stretched back to the full range.
float dead_zone(float v, float zone) {
  if (!std::isfinite(v) || std::abs(v) <= zone) return 0.0f;
  // With a zone of 0.15, -0.575 becomes -(0.425 / 0.85) = -0.5, so the output grows from 0 at the
  // zone's edge without a jump.
  return std::copysign((std::abs(v) - zone) / (1.0f - zone), v);
}

}  // namespace

DriveAxes drive_axes(const Input& input, const GamepadAxes& pad, const SteeringFeel& feel) {
  auto held = [&](Key a, Key b) { return input.key_held(a) || input.key_held(b) ? 1.0f : 0.0f; };
  DriveAxes d;
  // Opposite inputs cancel: W with the left trigger fully pulled gives 1 - 1 = 0. W with the right
  // trigger reaches 2, which the clamp below cuts to 1.
  d.throttle = held(Key::W, Key::Up) - held(Key::S, Key::Down) + dead_zone(pad.right_trigger, 0.05f) -
               dead_zone(pad.left_trigger, 0.05f);
  const float stick = dead_zone(pad.left_x, feel.dead_zone);
  d.steer = (held(Key::D, Key::Right) - held(Key::A, Key::Left) + stick) * feel.sensitivity;
  // A stick past its dead zone turns progressive steering off and sets the speed to 1, even while
  // a steering key is held.
  d.progressive_steer = stick == 0.0f;
  d.steer_speed = d.progressive_steer ? feel.keyboard_speed : 1.0f;
  d.throttle = std::clamp(d.throttle, -1.0f, 1.0f);
  d.steer = std::clamp(d.steer, -1.0f, 1.0f);
  d.brake = input.key_held(Key::Space) ? 1.0f : 0.0f;
  return d;
}

}  // namespace bl
