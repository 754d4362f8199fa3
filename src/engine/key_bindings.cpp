#include "platform/key_bindings.h"

namespace bl {

std::string bound_key(const PlayerOptions& o, std::size_t index) {
  if (index >= key_actions.size()) return {};
  auto it = o.keys.find(key_actions[index].name);
  return it == o.keys.end() ? key_actions[index].default_key : it->second;
}

std::vector<std::size_t> key_conflicts(const PlayerOptions& o, std::size_t index) {
  std::vector<std::size_t> others;
  const std::string key = bound_key(o, index);
  for (std::size_t i = 0; i < key_actions.size(); ++i)
    if (i != index && bound_key(o, i) == key) others.push_back(i);
  return others;
}

const KeyAction* action_for_key(const PlayerOptions& o, const std::string& key_name) {
  for (std::size_t i = 0; i < key_actions.size(); ++i)
    if (bound_key(o, i) == key_name) return &key_actions[i];
  return nullptr;
}

}  // namespace bl
