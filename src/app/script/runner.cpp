/*
 * Plays script files one after another and adds up their results. All files share one command
 * table and one set of totals, but each gets its own session. Its lines are split, expanded,
 * matched to a command and run in order. An exception ends only the current file and adds one
 * failure, while a failed expectation is counted by the session and lets the file go on.
 */
#include "app/script/runner.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>

#include "app/script/commands.h"
#include "app/script/words.h"
#include "engine/exit_signals.h"

namespace bl::script {

namespace {
struct Totals {
  int passed = 0;
  int failed = 0;
};

std::filesystem::path make_temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/busline-script-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void run_lines(Session& s, std::ifstream& in, const Commands& commands) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Set before the line is parsed, so that errors in parsing carry the right number too.
    s.set_line(number);
    auto words = split_words(line);
    if (!words) throw ScriptError("a quote is not closed");
    if (words->empty()) continue;
    // Expansion follows splitting, so a value with spaces or quotes in it stays one word.
    for (auto& w : *words) w = s.expand(w);
    std::size_t name_words = 0;
    // `name_words` receives the length of the command's name: for "bus at Stop" it is 2, which
    // leaves "Stop" as the argument.
    const Command* c = commands.match(*words, name_words);
    if (!c) throw ScriptError("unknown command " + (*words)[0]);
    Args args(words->begin() + static_cast<std::ptrdiff_t>(name_words), words->end());
    const int n = static_cast<int>(args.size());
    // A negative max_args means there is no upper limit.
    if (n < c->min_args || (c->max_args >= 0 && n > c->max_args))
      throw ScriptError(c->name + " takes " + std::to_string(c->min_args) +
                        (c->max_args == c->min_args ? "" : c->max_args < 0 ? " or more" : " to " + std::to_string(c->max_args)) +
                        " arguments, got " + std::to_string(n));
    if (!c->before_start && !s.started()) throw ScriptError(c->name + " needs a started app (use start first)");
    c->run(s, args);
  }
}

void run_file(const std::string& file, const std::optional<std::filesystem::path>& data_dir,
              const Commands& commands, Totals& totals) {
  std::error_code ec;
  // Tested first because opening a folder as a stream can succeed on Linux.
  if (std::filesystem::is_directory(file, ec)) {
    std::printf("%s: error: this is a folder, not a script\n", file.c_str());
    ++totals.failed;
    return;
  }
  std::ifstream in(file);
  if (!in) {
    std::printf("%s: error: cannot read the file\n", file.c_str());
    ++totals.failed;
    return;
  }
  const auto dir = data_dir ? *data_dir : make_temp_dir();
  if (dir.empty()) {
    std::printf("%s: error: cannot make a temporary data directory\n", file.c_str());
    ++totals.failed;
    return;
  }
  bool error = false;
  try {
    Session s(dir, file);
    // The inner try keeps the session alive after an error, so the line number and the counts so
    // far can still be read. The outer one catches a session that cannot be made.
    try {
      run_lines(s, in, commands);
    } catch (const std::exception& e) {
      std::printf("%s:%d: error: %s\n", file.c_str(), s.line(), e.what());
      error = true;
    }
    totals.passed += s.passed();
    totals.failed += s.failed();
  } catch (const std::exception& e) {
    std::printf("%s: error: %s\n", file.c_str(), e.what());
    error = true;
  }
  if (error) ++totals.failed;
  // The session has ended by now, so the app no longer uses the folder. A folder given by the
  // caller is kept.
  if (!data_dir) std::filesystem::remove_all(dir, ec);
}
}  // namespace

int run_scripts(const std::vector<std::string>& files, const std::optional<std::filesystem::path>& data_dir) {
  const Commands commands;
  Totals totals;
  install_exit_signal_handlers();  // a signal stops the script; the app then ends the normal way
  for (const auto& f : files) {
    if (exit_requested()) break;
    run_file(f, data_dir, commands, totals);
  }
  std::printf("%d passed, %d failed\n", totals.passed, totals.failed);
  std::fflush(stdout);
  return totals.failed == 0 ? 0 : 1;
}

}  // namespace bl::script
