#pragma once
// The desktop's own command-line options, read from the app's option table:
//   no-vsync             "1": never ask for vsync (the frame cap still holds)
//   fullscreen           "1": start in full screen
//   max-fps N            the frame cap when vsync is not granted (default 60)
//   screenshot-at T:FILE write the window as a PNG at T seconds of app time (which runs on
//                        while the game is paused); entries are separated by newlines
//   quit-at T            quit the normal way at T seconds of app time
//   bench-render S       draw uncapped for S seconds of real time, then print frame times and quit
//   quality Q            low, high or auto (the default: software OpenGL starts on low)
//   bench-scene stand-in the render benchmark draws a stand-in scene instead of a drive
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bl {

struct TimedScreenshot {
  double time = 0.0;
  std::filesystem::path file;
};

struct DesktopOptions {
  bool vsync = true;
  bool fullscreen = false;
  double max_fps = 60.0;
  std::vector<TimedScreenshot> screenshots;  // in time order
  std::optional<double> quit_at;
  std::optional<double> bench_seconds;
  std::string quality;  // as given; the renderer's string decides "auto" and the empty one
  std::vector<std::string> errors;  // options that did not parse (each logged once)
};

// From the app's option table (the command line's --NAME VALUE by name).
DesktopOptions read_desktop_options(const std::map<std::string, std::string>& options);

}  // namespace bl
