#include "scenes/options_panel.h"

#include <string>

#include "frontend/options_screen.h"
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
    const float y = top + pitch * static_cast<float>(row);
    const std::string n = std::to_string(row);
    w.label(panel, "OptionName_" + n, Rect{240, y, 440, 32}, OptionsScreen::row_name(row), 22, Text::Align::Left);
    w.button(panel, "OptionPrev_" + n, Rect{690, y, 48, 32}, "<", screen, "Previous", row);
    screen.values.push_back(&w.label(panel, "OptionValue_" + n, Rect{744, y, 220, 32}, "", 22));
    w.button(panel, "OptionNext_" + n, Rect{970, y, 48, 32}, ">", screen, "Next", row);
  }
  w.button(panel, "OptionsBackButton", Rect{540, 646, 200, 46}, "Back", screen, "Close");
  return screen;
}

}  // namespace bl
