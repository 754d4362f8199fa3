/*
 * Builds the options panel and the keys panel on one canvas and ties both to a single
 * OptionsScreen component. Buttons call that screen's operations by name, passing their row index
 * where one is needed. The labels that show values start out empty and are handed to the screen as
 * pointers, in row order, so it can fill them in later.
 */
#include "scenes/options_panel.h"

#include <string>

#include "frontend/options_screen.h"
#include "platform/key_bindings.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/menu_widgets.h"

namespace bl {

OptionsScreen& build_options_panel(Scene& scene, GameObject& canvas) {
  MenuWidgets w{scene};
  GameObject& panel = w.dialog(canvas, "OptionsPanel", Rect{200, 20, 880, 680}, menu_dark);
  auto& screen = panel.add_component<OptionsScreen>();
  screen.options_panel = &panel;
  w.label(panel, "OptionsTitle", Rect{200, 26, 880, 50}, "Options", 36);

  constexpr float top = 84, pitch = 37;
  for (int row = 0; row < OptionsScreen::row_count(); ++row) {
    // Row 3 sits at 84 + 37 * 3 = 195. Fifteen rows fit: row 14 ends at 602 + 32 = 634, above the
    // buttons at 646.
    const float y = top + pitch * static_cast<float>(row);
    const std::string n = std::to_string(row);
    w.label(panel, "OptionName_" + n, Rect{240, y, 440, 32}, OptionsScreen::row_name(row), 22, Text::Align::Left);
    w.button(panel, "OptionPrev_" + n, Rect{690, y, 48, 32}, "<", screen, "Previous", row);
    // Pushed once per row, so values[row] belongs to the row number that the two buttons pass.
    screen.values.push_back(&w.label(panel, "OptionValue_" + n, Rect{744, y, 220, 32}, "", 22));
    w.button(panel, "OptionNext_" + n, Rect{970, y, 48, 32}, ">", screen, "Next", row);
  }
  // The panel's buttons sit in its corners, clear of the advert banner at the bottom middle.
  w.button(panel, "OptionsKeysButton", Rect{240, 646, 200, 46}, "Keys", screen, "OpenKeys");
  w.button(panel, "OptionsBackButton", Rect{840, 646, 200, 46}, "Back", screen, "Close");

  // The keys panel lies over the options.
  GameObject& keys = w.dialog(canvas, "KeysPanel", Rect{200, 20, 880, 680}, menu_dark);
  // A sibling of the options panel on the canvas, not its child, yet its buttons call the same
  // screen.
  screen.keys_panel = &keys;
  w.label(keys, "KeysTitle", Rect{200, 26, 880, 50}, "Keys", 36);
  w.label(keys, "KeysKeyboardHeading", Rect{460, 70, 250, 26}, "Keyboard", 20, Text::Align::Left);
  w.label(keys, "KeysGamepadHeading", Rect{710, 70, 190, 26}, "Gamepad", 20, Text::Align::Left);
  for (std::size_t i = 0; i < key_actions.size(); ++i) {
    // Twelve actions fit: the last would end at 540 + 34 = 574, above the prompt at 588.
    const float y = 100 + 40 * static_cast<float>(i);
    const std::string n = std::to_string(i);
    w.label(keys, "KeyName_" + n, Rect{220, y, 240, 34}, key_actions[i].name, 22, Text::Align::Left);
    // Both label lists share the index of key_actions, which is also the argument given to
    // "Rebind".
    screen.key_values.push_back(&w.label(keys, "KeyValue_" + n, Rect{460, y, 250, 34}, "", 20, Text::Align::Left));
    screen.button_values.push_back(&w.label(keys, "ButtonValue_" + n, Rect{710, y, 190, 34}, "", 20, Text::Align::Left));
    w.button(keys, "KeyChange_" + n, Rect{910, y, 120, 34}, "Change", screen, "Rebind", static_cast<int>(i));
  }
  screen.key_prompt = &w.label(keys, "KeyPrompt", Rect{200, 588, 880, 40}, "", 26);
  w.button(keys, "KeysDefaultButton", Rect{240, 646, 200, 46}, "Default keys", screen, "DefaultKeys");
  w.button(keys, "KeysBackButton", Rect{840, 646, 200, 46}, "Back", screen, "CloseKeys");
  return screen;
}

}  // namespace bl
