/*
 * Turns the argument list into either a script run or a game run, and returns the exit status. A
 * first argument of "script" goes to its own small parser. Otherwise one loop fills a RunOptions:
 * settings with a typed field are converted on the spot, while the game's named options are kept
 * as text in a map. The data folder is made after parsing, then the map is checked as a whole, and
 * only then does the game start. A usage mistake prints its reason with the help text to stderr
 * and gives status 2.
 */
#include "app/cli.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_run.h"
#include "app/option_check.h"
#include "app/script/runner.h"

namespace bl {

namespace {
constexpr const char* usage = R"(usage:
  busline [--headless] [--data-dir DIR] [--frames N] [--OPTION VALUE]...
      plays the game: in a window when a display is there, else headless
  busline script [--data-dir DIR] FILE...
      plays scenario scripts headless and prints "N passed, N failed"
  busline --help | --version

options:
  --headless         no window or sound, a fixed frame time of 1/60 s
  --data-dir DIR     keep the store, the log and the cache under DIR
  --frames N         headless: stop after N frames
  --feed-url URL     where the cross-promotion feed comes from
  --ad-fill all|test|none   which advert loads the ad network fills (desktop: test units)
  --ad-delay SECONDS        how long the ad network takes to answer a load
  --ad-auto-close SECONDS|never   a shown advert plays to its end by itself after SECONDS
  --autopilot LEVEL  headless: the autopilot plays mission LEVEL (1-20) and prints its result;
                     exits 0 on a win
  --traffic N        how many traffic vehicles a drive starts with (0-50, default 50)
  --seed N           seeds the traffic and every other random choice of the run (default 12345)

desktop options:
  --no-vsync         do not wait for the display (the frame cap still holds)
  --fullscreen       start in full screen (F11 toggles it)
  --max-fps N        the frame cap when the display grants no vsync (default 60)
  --screenshot-at SECONDS:FILE   write the window as a PNG that many seconds in (repeatable)
  --quit-at SECONDS  quit the normal way that many seconds in
  --bench-render SECONDS   draw the benchmark drive uncapped, then print frame times
  --quality low|high|auto  picture quality: high adds sun shadows, a sunlit sky and
                           anti-aliasing; auto (the default) starts software OpenGL on low
)";

// Options of the game that scripts can set with `option NAME VALUE`.
constexpr const char* game_options[] = {"feed-url", "autopilot", "traffic", "ad-fill", "ad-delay", "ad-auto-close",
                                        "max-fps", "quit-at", "bench-render", "bench-scene", "quality"};
// Desktop switches without a value, kept as "1".
constexpr const char* desktop_flags[] = {"no-vsync", "fullscreen"};

// Takes the name without its dashes and matches it whole, so a shortened option name is not
// recognised.
bool is_game_option(const std::string& name) {
  for (const char* o : game_options)
    if (name == o) return true;
  return false;
}

// Expects the argument with its dashes. The caller tests for the leading "--" first, because
// substr(2) throws on an argument shorter than two characters.
bool is_desktop_flag(std::string_view arg) {
  for (const char* f : desktop_flags)
    if (arg.substr(2) == f) return true;
  return false;
}

int bad_usage(const std::string& why) {
  std::fprintf(stderr, "busline: %s\n%s", why.c_str(), usage);
  return 2;
}

// A --data-dir must be a folder the game can use: made now, so that the instance lock taken
// in it holds from the start.
std::optional<int> bad_data_dir(const std::optional<std::filesystem::path>& dir) {
  // Having no folder to check is fine: nullopt means "carry on", while a value is the exit status
  // to return at once.
  if (!dir) return std::nullopt;
  const std::string why = make_data_dir(*dir);
  if (why.empty()) return std::nullopt;
  std::fprintf(stderr, "busline: --data-dir \"%s\": %s\n", dir->c_str(), why.c_str());
  return 2;
}

// Receives the arguments after the word "script". Whatever is not --data-dir or its value counts
// as a file name, leading dashes included, and a repeated --data-dir replaces the earlier one.
int script_command(const std::vector<std::string>& args) {
  std::optional<std::filesystem::path> data_dir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 >= args.size()) return bad_usage("--data-dir needs a folder");
      data_dir = args[++i];
    } else {
      files.push_back(args[i]);
    }
  }
  // Tested before the folder is made, so a call without files creates nothing on disk.
  if (files.empty()) return bad_usage("script needs at least one file");
  if (auto status = bad_data_dir(data_dir)) return *status;
  return script::run_scripts(files, data_dir);
}
}  // namespace

int run_cli(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "script") return script_command({args.begin() + 1, args.end()});

  RunOptions run;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves the loop index past it, so the loop does not read the
    // value as an option. It does not look at the text: in "--frames --headless" the value is
    // "--headless", which then fails as a number.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // Acts as soon as it is reached: arguments after it are not looked at, but a bad one before it
    // has already ended the run.
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("busline %s\n", BUSLINE_VERSION);
      return 0;
    } else if (a == "--headless") {
      run.headless = true;
    } else if (a == "--data-dir") {
      auto v = value();
      if (!v) return bad_usage("--data-dir needs a folder");
      run.config.data_dir = *v;
    } else if (a == "--frames") {
      auto v = value();
      long n = 0;
      // A missing value is turned into a failed conversion, so that one condition below covers it
      // too.
      const auto [end, ec] = v ? std::from_chars(v->data(), v->data() + v->size(), n)
                               : std::from_chars_result{nullptr, std::errc::invalid_argument};
      // The end pointer must reach the end of the text, which refuses "12x"; ec catches numbers
      // too large for a long, and the last test refuses 0 and negatives.
      if (!v || ec != std::errc() || end != v->data() + v->size() || n <= 0)
        return bad_usage("--frames needs a positive whole number within range");
      run.frames = n;
    } else if (a == "--seed") {
      auto v = value();
      char* end = nullptr;
      const unsigned long n = v ? std::strtoul(v->c_str(), &end, 10) : 0;
      // The order matters: end is still null when there is no value, so *end may be read only
      // after that test. The minus sign is refused by hand because strtoul accepts it and wraps
      // the number round. The largest seed taken is 4294967295, which just fits the 32-bit field.
      if (!v || v->empty() || *end || v->front() == '-' || n > 0xffffffffUL) return bad_usage("--seed needs a whole number");
      run.config.seed = static_cast<std::uint32_t>(n);
    } else if (a.starts_with("--") && is_desktop_flag(a)) {
      run.config.options.insert_or_assign(a.substr(2), std::string(1, '1'));
    } else if (a == "--screenshot-at") {
      // Repeatable: the entries are kept one a line.
      auto v = value();
      if (!v) return bad_usage("--screenshot-at needs SECONDS:FILE");
      // The first use creates an empty entry, which gets no separator: "1:a.png" followed by
      // "2:b.png" is stored as "1:a.png", a newline, "2:b.png".
      std::string& all = run.config.options["screenshot-at"];
      if (!all.empty()) all += '\n';
      all += *v;
    } else if (a.starts_with("--") && is_game_option(a.substr(2))) {
      auto v = value();
      if (!v) return bad_usage(a + " needs a value");
      // Although value() has moved the index on, a is still bound to the option's own argument, so
      // this is its name. Given twice, the later value wins.
      run.config.options[a.substr(2)] = *v;
    } else {
      return bad_usage("unknown argument " + a);
    }
  }
  // Reached only when the whole line has parsed, so an unknown argument makes no folder.
  if (auto status = bad_data_dir(run.config.data_dir)) return *status;
  if (const std::string why = check_game_options(run.config.options); !why.empty()) return bad_usage(why);
  return run_game(run);
}

}  // namespace bl
