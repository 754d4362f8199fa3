/*
 * Builds the command table on construction and finds the entry that a line's words name. Two-word
 * names are tried over the whole table before one-word names, so registration order matters only
 * between equal names, where the first added wins.
 */
#include "app/script/commands.h"

namespace bl::script {

Commands::Commands() {
  register_core_commands(*this);
  register_expect_commands(*this);
  register_vehicle_commands(*this);
  register_ad_commands(*this);
  register_web_commands(*this);
}

void Commands::add(Command command) { commands_.push_back(std::move(command)); }

// The result points into commands_, so a later add can leave it dangling. When nothing matches,
// name_words keeps its old value.
const Command* Commands::match(const Args& words, std::size_t& name_words) const {
  if (words.empty()) return nullptr;
  if (words.size() >= 2) {
    const std::string two = words[0] + " " + words[1];
    for (auto& c : commands_)
      if (c.name == two) return name_words = 2, &c;
  }
  for (auto& c : commands_)
    if (c.name == words[0]) return name_words = 1, &c;
  return nullptr;
}

void not_available(Session&, const Args&) { throw ScriptError("not available yet: this part of the game is not built"); }

}  // namespace bl::script
