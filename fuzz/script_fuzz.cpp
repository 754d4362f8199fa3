// libFuzzer target: scenario-script text through the runner's parsing: words and quotes,
// command names and their argument counts, and the number, flag and wait checks of arguments.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/script/commands.h"
#include "app/script/words.h"

using namespace bl::script;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Commands commands;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) {
    auto words = split_words(line);
    if (!words || words->empty()) continue;
    std::size_t name_words = 0;
    const Command* c = commands.match(*words, name_words);
    if (c && name_words > words->size()) __builtin_trap();
    for (std::size_t i = name_words; i < words->size(); ++i) {
      const std::string& w = (*words)[i];
      try {
        (void)parse_int(w);
      } catch (const ScriptError&) {
      }
      try {
        (void)frames_for(parse_float(w), 1.0f / 60.0f);
      } catch (const ScriptError&) {
      }
      try {
        (void)parse_bool(w);
      } catch (const ScriptError&) {
      }
    }
  }
  return 0;
}
