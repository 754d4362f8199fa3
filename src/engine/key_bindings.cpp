/*
 * Works out which key or button stands for an action, and the reverse. The conflict search and the
 * reverse lookup both go through bound_input, so they agree on when a default applies.
 */
#include "platform/key_bindings.h"

namespace bl {

namespace {
const std::map<std::string, std::string>& chosen(const PlayerOptions& o, Device device) {
  return device == Device::Keyboard ? o.keys : o.buttons;
}
}  // namespace

std::string bound_input(const PlayerOptions& o, std::size_t index, Device device) {
  if (index >= key_actions.size()) return {};
  const KeyAction& a = key_actions[index];
  const auto& map = chosen(o, device);
  auto it = map.find(a.name);
  // A stored empty name counts as a choice: the action is then unbound and does not fall back to
  // its default.
  if (it != map.end()) return it->second;
  return device == Device::Keyboard ? a.default_key : a.default_button;
}

std::vector<std::size_t> input_conflicts(const PlayerOptions& o, std::size_t index, Device device) {
  std::vector<std::size_t> others;
  const std::string name = bound_input(o, index, device);
  if (name.empty()) return others;
  for (std::size_t i = 0; i < key_actions.size(); ++i)
    if (i != index && bound_input(o, i, device) == name) others.push_back(i);
  return others;
}

const KeyAction* action_for_input(const PlayerOptions& o, const std::string& name, Device device) {
  if (name.empty()) return nullptr;
  // If two actions share an input, the earlier one in key_actions wins.
  for (std::size_t i = 0; i < key_actions.size(); ++i)
    if (bound_input(o, i, device) == name) return &key_actions[i];
  return nullptr;
}

}  // namespace bl
