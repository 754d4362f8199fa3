#pragma once
// Keyboard shortcuts for the on-screen driving controls: a key presses the shown, clickable
// button that is wired to one of its operations (E the engine button, whichever of start and
// stop shows; H the horn; Q, R and Z the indicators and hazards; C the reset). A key does what
// a click on that control would, and nothing when the control is not on screen (a pause panel,
// a result panel).
#include <span>
#include <string_view>

#include "platform/input.h"
#include "platform/ui_layout.h"

namespace bl {

// The operations a key's button may be wired to (empty for keys without a shortcut).
std::span<const std::string_view> shortcut_operations(Key key);

// The topmost shown, clickable button wired to one of `key`'s operations, or null.
Button* shortcut_button(const std::vector<UiItem>& items, Key key);

}  // namespace bl
