/*
 * Lets the player step through the options and rebind keys, and keeps the texts on screen in line
 * with what is stored. Each option is one entry of a table that knows how to print and how to
 * change it; a step copies the options from the service, changes the copy, hands it back whole and
 * redraws. Rebinding runs over several frames: rebind notes the action and turns key capture on,
 * update polls until something is pressed, and stop_waiting ends the capture on each way out. The
 * state they share is waiting_for_, which is -1 while no prompt is open.
 */
#include "frontend/options_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/key_bindings.h"
#include "platform/ui.h"

namespace bl {

// These strings are the names the members are registered under, apart from their C++ names;
// renaming one cuts off whatever refers to it by that name.
BL_REFLECT(OptionsScreen) {
  b.field("OptionsPanel", &OptionsScreen::options_panel)
      .field("Values", &OptionsScreen::values)
      .op("Open", &OptionsScreen::open)
      .op("Close", &OptionsScreen::close)
      .op("Next", &OptionsScreen::next)
      .field("KeysPanel", &OptionsScreen::keys_panel)
      .field("KeyValues", &OptionsScreen::key_values)
      .field("ButtonValues", &OptionsScreen::button_values)
      .field("KeyPrompt", &OptionsScreen::key_prompt)
      .op("Previous", &OptionsScreen::previous)
      .op("OpenKeys", &OptionsScreen::open_keys)
      .op("CloseKeys", &OptionsScreen::close_keys)
      .op("Rebind", &OptionsScreen::rebind)
      .op("DefaultKeys", &OptionsScreen::default_keys);
}

namespace {

// Rounds to the nearest whole percent, because steps such as 0.1 have no exact float value and
// plain truncation could print one percent too little.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }
std::string on_off(bool v) { return v ? "On" : "Off"; }

// A step of `by` within lo..hi, landing on whole steps so repeated presses stay tidy.
float stepped(float v, float by, int direction, float lo, float hi) {
  // Counts in whole steps, then scales back. From 0.8 a step of 0.1 up is round(8 + 1) * 0.1 =
  // 0.9; an uneven 0.83 gives round(9.3) * 0.1, also 0.9. The clamp makes a press at either end
  // change nothing.
  return std::clamp(std::round(v / by + static_cast<float>(direction)) * by, lo, hi);
}

// Steps through an enum whose values run from 0 to count - 1, wrapping at both ends. Adding count
// keeps the sum from going negative, where % would give a negative result: with three values, 0
// stepped back is (0 - 1 + 3) % 3 = 2. A new enum value needs a larger count at the call.
template <class E>
E cycled(E v, int direction, int count) {
  return static_cast<E>((static_cast<int>(v) + direction + count) % count);
}

// Must stay in ascending order, as next_frame_cap searches it with lower_bound.
constexpr std::array<int, 8> frame_caps{30, 60, 75, 90, 120, 144, 165, 240};

// Finds the first listed cap that isn't below the current one and moves from there. From 60 it
// goes up to 75 or down to 30. A cap that isn't listed, such as 100, lands on its neighbours: the
// search already stops at 120, so up takes that without a further step, and down takes 90. The
// clamp holds 30 and 240 at the ends.
int next_frame_cap(int cap, int direction) {
  auto it = std::lower_bound(frame_caps.begin(), frame_caps.end(), cap);
  auto i = static_cast<int>(it - frame_caps.begin());
  if (direction < 0) i -= 1;
  else if (it != frame_caps.end() && *it == cap) i += 1;
  return frame_caps[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(frame_caps.size()) - 1))];
}

// One option: its label, how its value is printed and how a press changes it. Plain function
// pointers suffice because the lambdas capture nothing.
struct Row {
  const char* name;
  std::string (*show)(const PlayerOptions&);
  void (*step)(PlayerOptions&, int direction);
};

// The position in this table is the row number that next, previous and the values list use, so
// inserting or moving an entry shifts the rows after it and the screen's widgets must follow.
// On/off rows ignore the direction, as both buttons flip them.
const Row rows[] = {
    {"Master volume", [](const PlayerOptions& o) { return percent(o.master_volume); },
     [](PlayerOptions& o, int d) { o.master_volume = stepped(o.master_volume, 0.1f, d, 0, 1); }},
    {"Music volume", [](const PlayerOptions& o) { return percent(o.music_volume); },
     [](PlayerOptions& o, int d) { o.music_volume = stepped(o.music_volume, 0.1f, d, 0, 1); }},
    {"Effects volume", [](const PlayerOptions& o) { return percent(o.effects_volume); },
     [](PlayerOptions& o, int d) { o.effects_volume = stepped(o.effects_volume, 0.1f, d, 0, 1); }},
    {"Display",
     [](const PlayerOptions& o) -> std::string {
       switch (o.display) {
         case DisplayMode::Borderless: return "Borderless";
         case DisplayMode::Fullscreen: return "Full screen";
         // Also catches a value outside the enum, so the row always has a text.
         default: return "Windowed";
       }
     },
     [](PlayerOptions& o, int d) { o.display = cycled(o.display, d, 3); }},
    {"Vsync",
     [](const PlayerOptions& o) -> std::string {
       switch (o.vsync) {
         case VsyncMode::Off: return "Off";
         case VsyncMode::Adaptive: return "Adaptive";
         default: return "On";
       }
     },
     [](PlayerOptions& o, int d) { o.vsync = cycled(o.vsync, d, 3); }},
    {"Frame cap", [](const PlayerOptions& o) { return std::to_string(o.frame_cap) + " fps"; },
     [](PlayerOptions& o, int d) { o.frame_cap = next_frame_cap(o.frame_cap, d); }},
    {"UI scale", [](const PlayerOptions& o) { return percent(o.ui_scale); },
     [](PlayerOptions& o, int d) { o.ui_scale = stepped(o.ui_scale, 0.25f, d, 0.5f, 3.0f); }},
    {"Render quality", [](const PlayerOptions& o) -> std::string { return o.quality == RenderQuality::Low ? "Low" : "High"; },
     [](PlayerOptions& o, int d) { o.quality = cycled(o.quality, d, 2); }},
    {"Steering sensitivity", [](const PlayerOptions& o) { return percent(o.steering_sensitivity); },
     [](PlayerOptions& o, int d) { o.steering_sensitivity = stepped(o.steering_sensitivity, 0.25f, d, 0.25f, 2.0f); }},
    {"Keyboard steering speed", [](const PlayerOptions& o) { return percent(o.keyboard_steering_speed); },
     [](PlayerOptions& o, int d) { o.keyboard_steering_speed = stepped(o.keyboard_steering_speed, 0.25f, d, 0.25f, 3.0f); }},
    {"Gamepad dead zone", [](const PlayerOptions& o) { return percent(o.gamepad_dead_zone); },
     [](PlayerOptions& o, int d) { o.gamepad_dead_zone = stepped(o.gamepad_dead_zone, 0.05f, d, 0.0f, 0.5f); }},
    {"Traffic", [](const PlayerOptions& o) { return std::to_string(o.traffic) + " vehicles"; },
     [](PlayerOptions& o, int d) { o.traffic = std::clamp((o.traffic / 5 + d) * 5, 0, 50); }},
    {"Route guidance", [](const PlayerOptions& o) { return on_off(o.route_guidance); },
     [](PlayerOptions& o, int) { o.route_guidance = !o.route_guidance; }},
    {"Pause when the window loses focus", [](const PlayerOptions& o) { return on_off(o.pause_on_focus_loss); },
     [](PlayerOptions& o, int) { o.pause_on_focus_loss = !o.pause_on_focus_loss; }},
    {"Colour-safe HUD", [](const PlayerOptions& o) { return on_off(o.colour_safe_hud); },
     [](PlayerOptions& o, int) { o.colour_safe_hud = !o.colour_safe_hud; }},
};

}  // namespace

int OptionsScreen::row_count() { return static_cast<int>(std::size(rows)); }

// An out-of-range row gives an empty name, and row_value likewise an empty text, so callers may
// probe past the end.
const char* OptionsScreen::row_name(int row) {
  return row >= 0 && row < row_count() ? rows[row].name : "";
}

std::string OptionsScreen::row_value(int row, const PlayerOptions& options) {
  return row >= 0 && row < row_count() ? rows[row].show(options) : std::string();
}

// Fills in the texts before the panel appears, since the options may have changed since it was
// last drawn.
void OptionsScreen::open() {
  refresh();
  if (options_panel) options_panel->show();
}

// Goes through close_keys so that a prompt still waiting is cancelled and key capture doesn't stay
// on behind a closed screen.
void OptionsScreen::close() {
  close_keys();
  if (options_panel) options_panel->hide();
}

void OptionsScreen::open_keys() {
  refresh();
  if (keys_panel) keys_panel->show();
}

void OptionsScreen::close_keys() {
  stop_waiting();
  if (keys_panel) keys_panel->hide();
}

// Starts the wait; update does the binding. Calling it again for another action just moves the
// prompt to that action, with capture still on.
void OptionsScreen::rebind(int action) {
  if (action < 0 || action >= static_cast<int>(key_actions.size())) return;
  waiting_for_ = action;
  engine().input().set_key_capture(true);
  if (key_prompt)
    key_prompt->text = std::string("Press a key or a gamepad button for ") +
                       key_actions[static_cast<std::size_t>(action)].name + " (Escape cancels)";
}

void OptionsScreen::default_keys() {
  stop_waiting();
  PlayerOptionsService& service = engine().app().player_options();
  PlayerOptions o = service.options();
  // The two maps hold only what differs from the defaults, so emptying them restores every action.
  o.keys.clear();
  o.buttons.clear();
  service.set_options(o);
  refresh();
}

// Does nothing until a prompt is open and something has been pressed. If a key and a gamepad
// button arrive in the same frame, the key wins.
void OptionsScreen::update() {
  if (waiting_for_ < 0) return;
  const Input& input = engine().input();
  const bool key = !input.typed_key().empty();
  const std::string typed = key ? input.typed_key() : input.typed_button();
  if (typed.empty()) return;
  // Looked up before stop_waiting, which resets waiting_for_ to -1 and would leave no valid index.
  const KeyAction& action = key_actions[static_cast<std::size_t>(waiting_for_)];
  stop_waiting();
  // Only the keyboard's Escape cancels, which also means that Escape can't be bound from this
  // screen.
  if (key && typed == "Escape") return;
  PlayerOptionsService& service = engine().app().player_options();
  PlayerOptions o = service.options();
  // Keys and buttons live in separate maps, so rebinding one leaves the action's other binding
  // alone.
  auto& chosen = key ? o.keys : o.buttons;
  // Choosing the default again removes the entry instead of storing it, which keeps the maps to
  // real differences.
  if (typed == (key ? action.default_key : action.default_button)) chosen.erase(action.name);
  else chosen[action.name] = typed;
  service.set_options(o);
  refresh();
}

// Can be called at any time: capture is released only if this screen was waiting, while the prompt
// is cleared either way.
void OptionsScreen::stop_waiting() {
  if (waiting_for_ >= 0) engine().input().set_key_capture(false);
  waiting_for_ = -1;
  if (key_prompt) key_prompt->text.clear();
}

void OptionsScreen::next(int row) { step(row, +1); }
void OptionsScreen::previous(int row) { step(row, -1); }

void OptionsScreen::step(int row, int direction) {
  if (row < 0 || row >= row_count()) return;
  PlayerOptionsService& service = engine().app().player_options();
  // Works on a copy, so the service receives the finished change through set_options rather than
  // having its options altered behind its back.
  PlayerOptions o = service.options();
  rows[row].step(o, direction);
  service.set_options(o);
  refresh();
}

// Redraws everything, not just the changed row, because one rebinding can add or remove a clash on
// other actions. Lists shorter than the table and unset texts are tolerated.
void OptionsScreen::refresh() {
  const PlayerOptions& o = engine().app().player_options().options();
  for (int row = 0; row < row_count() && row < static_cast<int>(values.size()); ++row)
    if (values[static_cast<std::size_t>(row)]) values[static_cast<std::size_t>(row)]->text = row_value(row, o);
  for (std::size_t i = 0; i < key_actions.size(); ++i) {
    if (i < key_values.size() && key_values[i]) key_values[i]->text = key_text(o, i, Device::Keyboard);
    if (i < button_values.size() && button_values[i]) button_values[i]->text = key_text(o, i, Device::Gamepad);
  }
}

// Lists clashes in one bracket: an input shared with two other actions reads as the input, then
// "(also", both names split by a comma, and the closing bracket.
std::string OptionsScreen::key_text(const PlayerOptions& o, std::size_t action, Device device) {
  std::string text = bound_input(o, action, device);
  if (text.empty()) return "-";
  const auto clashes = input_conflicts(o, action, device);
  for (std::size_t n = 0; n < clashes.size(); ++n)
    text += (n == 0 ? "  (also " : ", ") + std::string(key_actions[clashes[n]].name);
  if (!clashes.empty()) text += ")";
  return text;
}

}  // namespace bl
