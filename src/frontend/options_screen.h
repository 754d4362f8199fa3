#pragma once
// The options screen, of the game's own, reached from the main menu and the pause panel: one row
// for each of the player's options, stepped with a "<" and a ">" button. Every change is applied
// and saved at once, so leaving the screen by its Back button loses nothing.
#include <string>
#include <vector>

#include "platform/key_bindings.h"
#include "platform/object.h"
#include "platform/player_options.h"

namespace bl {

class Text;

class OptionsScreen : public Component {
  BL_COMPONENT(OptionsScreen)
 public:
  ObjectRef options_panel;
  std::vector<Text*> values;  // the value shown on each row, in row order
  // The keys panel: the key and the gamepad button of each action (each with the actions it
  // clashes with), the prompt.
  ObjectRef keys_panel;
  std::vector<Text*> key_values;
  std::vector<Text*> button_values;
  Text* key_prompt = nullptr;

  void open();
  void close();
  void next(int row);
  void previous(int row);
  void open_keys();
  void close_keys();
  // Waits for the next key or gamepad button (Escape cancels) and gives it to action `action`.
  void rebind(int action);
  void default_keys();
  void update() override;
  // A prompt never outlives the screen: the keyboard goes back to the game.
  void on_disable() override { stop_waiting(); }

  static int row_count();
  static const char* row_name(int row);
  // The text a row shows for these options ("80%", "Full screen", "On"...).
  static std::string row_value(int row, const PlayerOptions& options);
  // The key or button an action is on, with the other actions on it ("H  (also Horn)"); "-"
  // for none.
  static std::string key_text(const PlayerOptions& options, std::size_t action, Device device);

 private:
  void step(int row, int direction);
  void refresh();
  void stop_waiting();
  int waiting_for_ = -1;  // the action whose key or button the prompt waits for
};

}  // namespace bl
