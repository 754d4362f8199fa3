#pragma once
// The keys a player can rebind: each action is one of the game's keys, reached on the keyboard
// by a key the player chooses (by its name, "W", "Space", "Left Shift"...). The arrows, Enter,
// Escape (the back key) and the function keys keep their places.
#include <array>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/player_options.h"

namespace bl {

struct KeyAction {
  Key key;
  const char* name;         // what the options screen calls it
  const char* default_key;  // the key's name when the player has not chosen another
};

inline constexpr std::array<KeyAction, 12> key_actions{{
    {Key::W, "Drive on", "W"},
    {Key::S, "Reverse", "S"},
    {Key::A, "Steer left", "A"},
    {Key::D, "Steer right", "D"},
    {Key::Space, "Brake", "Space"},
    {Key::E, "Engine on / off", "E"},
    {Key::H, "Horn", "H"},
    {Key::Q, "Left indicator", "Q"},
    {Key::R, "Right indicator", "R"},
    {Key::Z, "Hazard lights", "Z"},
    {Key::C, "Reset the bus", "C"},
    {Key::V, "Driver's view", "V"},
}};

// The name of the key that does action `index` for this player.
std::string bound_key(const PlayerOptions& o, std::size_t index);
// The other actions on the same key as action `index` (a conflict the screen shows).
std::vector<std::size_t> key_conflicts(const PlayerOptions& o, std::size_t index);
// The action a key of that name does, if any.
const KeyAction* action_for_key(const PlayerOptions& o, const std::string& key_name);

}  // namespace bl
