#pragma once
// The options screen, of the game's own, reached from the main menu and the pause panel: one row
// for each of the player's options, stepped with a "<" and a ">" button. Every change is applied
// and saved at once, so leaving the screen by its Back button loses nothing.
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/player_options.h"

namespace bl {

class Text;

class OptionsScreen : public Component {
  BL_COMPONENT(OptionsScreen)
 public:
  GameObject* options_panel = nullptr;
  std::vector<Text*> values;  // the value shown on each row, in row order

  void open();
  void close();
  void next(int row);
  void previous(int row);

  static int row_count();
  static const char* row_name(int row);
  // The text a row shows for these options ("80%", "Full screen", "On"...).
  static std::string row_value(int row, const PlayerOptions& options);

 private:
  void step(int row, int direction);
  void refresh();
};

}  // namespace bl
