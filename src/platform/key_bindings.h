#pragma once
// The keys a player can rebind: each action is one of the game's keys, reached on the keyboard
// by a key the player chooses (by its name, "W", "Space", "Left Shift"...) and on a gamepad by a
// button the player chooses (by its name, "A", "Left shoulder"...). The arrows, Enter, Escape
// (the back key) and the function keys keep their places, as do the stick and the triggers.
#include <array>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/player_options.h"

namespace bl {

struct KeyAction {
  Key key;
  const char* name;            // what the options screen calls it
  const char* default_key;     // the key's name when the player has not chosen another
  const char* default_button;  // the gamepad button's, "" for none (the stick and triggers drive)
};

inline constexpr std::array<KeyAction, 12> key_actions{{
    {Key::W, "Drive on", "W", ""},
    {Key::S, "Reverse", "S", ""},
    {Key::A, "Steer left", "A", ""},
    {Key::D, "Steer right", "D", ""},
    {Key::Space, "Brake", "Space", "A"},
    {Key::E, "Engine on / off", "E", "X"},
    {Key::H, "Horn", "H", "Y"},
    {Key::Q, "Left indicator", "Q", "Left shoulder"},
    {Key::R, "Right indicator", "R", "Right shoulder"},
    {Key::Z, "Hazard lights", "Z", "D-pad up"},
    {Key::C, "Reset the bus", "C", "D-pad left"},
    {Key::V, "Driver's view", "V", "D-pad down"},
}};

// A gamepad's buttons by name, in the order of the desktop's controller button numbers.
inline constexpr std::array<const char*, 15> gamepad_buttons{
    "A",          "B",           "X",          "Y",        "Back",     "Guide",      "Start",      "Left stick",
    "Right stick", "Left shoulder", "Right shoulder", "D-pad up", "D-pad down", "D-pad left", "D-pad right"};

// Where an action is reached: the keyboard (options.keys) or a gamepad (options.buttons).
enum class Device { Keyboard, Gamepad };

// The name of the key or button that does action `index` for this player ("" for none).
std::string bound_input(const PlayerOptions& o, std::size_t index, Device device);
// The other actions on the same key or button as action `index` (a conflict the screen shows).
std::vector<std::size_t> input_conflicts(const PlayerOptions& o, std::size_t index, Device device);
// The action a key or button of that name does, if any.
const KeyAction* action_for_input(const PlayerOptions& o, const std::string& name, Device device);

}  // namespace bl
