/*
 * Maps a key to operation names and finds the button wired to one of them. shortcut_button takes
 * its names from shortcut_operations, whose spans view constant arrays and so stay valid. It only
 * returns the button; pressing it is left to the caller.
 */
#include "app/desktop/keyboard_shortcuts.h"

#include <algorithm>
#include <array>

namespace bl {
namespace {

constexpr std::array<std::string_view, 2> engine_ops{"Start_Engine", "Kill_Engine"};
constexpr std::array<std::string_view, 1> horn_ops{"Horn"};
constexpr std::array<std::string_view, 1> left_ops{"LeftIndicator"};
constexpr std::array<std::string_view, 1> right_ops{"RightIndicator"};
constexpr std::array<std::string_view, 1> hazard_ops{"Hazard"};
constexpr std::array<std::string_view, 1> reset_ops{"Reset_player"};

}  // namespace

std::span<const std::string_view> shortcut_operations(Key key) {
  switch (key) {
    case Key::E: return engine_ops;
    case Key::H: return horn_ops;
    case Key::Q: return left_ops;
    case Key::R: return right_ops;
    case Key::Z: return hazard_ops;
    case Key::C: return reset_ops;
    default: return {};
  }
}

Button* shortcut_button(const std::vector<UiItem>& items, Key key) {
  auto ops = shortcut_operations(key);
  if (ops.empty()) return nullptr;
  // Later items count as on top, so the search runs from the back; a button that is not clickable
  // is passed over, and one beneath it can still match.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* b = component_cast<Button>(it->widget);
    if (!b || !b->clickable()) continue;
    for (const ButtonBinding& binding : b->on_click)
      if (std::find(ops.begin(), ops.end(), binding.op) != ops.end()) return b;
  }
  return nullptr;
}

}  // namespace bl
