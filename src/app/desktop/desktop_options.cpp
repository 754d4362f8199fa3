/*
 * Fills DesktopOptions from a table of option texts. An absent option reads as an empty string,
 * which counts as not given. A value that fails its check adds the option and its text to errors,
 * and reading goes on with the rest.
 */
#include "app/desktop/desktop_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace bl {
namespace {

std::optional<double> number(std::string_view text) {
  double v = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be one finite, non-negative number: "60fps" stops at the f and fails, and
  // "inf" parses but is rejected here.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

bool flag(const std::string& v) { return !v.empty() && v != "0" && v != "false"; }

}  // namespace

DesktopOptions read_desktop_options(const std::map<std::string, std::string>& options) {
  auto option = [&](const char* name) {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  };
  DesktopOptions o;
  o.vsync = !flag(option("no-vsync"));
  o.fullscreen = flag(option("fullscreen"));
  if (std::string v = option("max-fps"); !v.empty()) {
    auto fps = number(v);
    if (fps && *fps >= 1.0) o.max_fps = *fps;
    else o.errors.push_back("--max-fps " + v);
  }
  std::istringstream shots(option("screenshot-at"));
  for (std::string entry; std::getline(shots, entry);) {
    if (entry.empty()) continue;
    std::size_t colon = entry.find(':');
    // The first colon splits the entry, so "5:a:b.png" is time 5 and file "a:b.png".
    auto t = colon == std::string::npos ? std::nullopt : number(std::string_view(entry).substr(0, colon));
    // An entry without a colon is caught by !t; its colon + 1 wraps to 0, so the size test alone
    // would let it through.
    if (!t || colon + 1 >= entry.size()) {
      o.errors.push_back("--screenshot-at " + entry);
      continue;
    }
    o.screenshots.push_back({*t, entry.substr(colon + 1)});
  }
  std::stable_sort(o.screenshots.begin(), o.screenshots.end(),
                   [](const TimedScreenshot& a, const TimedScreenshot& b) { return a.time < b.time; });
  if (std::string v = option("quit-at"); !v.empty()) {
    if (auto t = number(v)) o.quit_at = *t;
    else o.errors.push_back("--quit-at " + v);
  }
  o.quality = option("quality");
  // An unknown quality is reported but still kept in o.quality.
  if (o.quality != "" && o.quality != "auto" && o.quality != "low" && o.quality != "high")
    o.errors.push_back("--quality " + o.quality);
  if (std::string v = option("bench-scene"); !v.empty() && v != "stand-in") o.errors.push_back("--bench-scene " + v);
  if (std::string v = option("bench-render"); !v.empty()) {
    if (auto t = number(v); t && *t > 0) o.bench_seconds = *t;
    else o.errors.push_back("--bench-render " + v);
  }
  return o;
}

}  // namespace bl
