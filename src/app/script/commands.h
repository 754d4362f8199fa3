#pragma once
// The script commands, by name. A name is one or two words ("frames", "bus at", "expect ad");
// the longest name that matches a line wins. Each area registers its own commands.
#include <functional>
#include <string>
#include <vector>

#include "app/script/session.h"

namespace bl::script {

struct Command {
  std::string name;
  int min_args = 0;
  int max_args = -1;          // -1: no upper bound
  bool before_start = false;  // allowed before `start` (store, option, seed, ads, serve...)
  std::function<void(Session&, const Args&)> run;
};

class Commands {
 public:
  Commands();  // registers every area's commands
  void add(Command command);
  // The command a line's words name; `name_words` tells how many words its name took.
  const Command* match(const Args& words, std::size_t& name_words) const;

 private:
  std::vector<Command> commands_;
};

// Each area's commands, defined beside the area's script support.
void register_core_commands(Commands& c);     // app, store, time, input
void register_expect_commands(Commands& c);   // expectations about objects, store, log, sound
void register_vehicle_commands(Commands& c);  // drive, bus at, bus speed, hit
void register_ad_commands(Commands& c);       // ads fill/delay/watch/close, expect ad
void register_web_commands(Commands& c);      // serve, age, installed

// A handler for a command whose part of the game is not built yet.
void not_available(Session& s, const Args& a);

}  // namespace bl::script
