// The app's ad network: the stand-in, with defaults for the desktop game or for headless runs,
// and the game's options --ad-fill all|test|none, --ad-delay SECONDS, --ad-auto-close
// SECONDS|never over them.
#include <charconv>
#include <string>

#include "engine/app.h"
#include "engine/services.h"
#include "packages/adnetwork/stand_in_ad_network.h"
#include "platform/log.h"

namespace bl {

namespace {

std::optional<double> parse_seconds(const std::string& text) {
  double v = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !(v >= 0.0) || v > 1e6) return std::nullopt;
  return v;
}

}  // namespace

AdNetworkSettings ad_network_settings(bool headless, const std::map<std::string, std::string>& options,
                                      std::vector<std::string>& errors) {
  auto option = [&](const char* name) {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  };
  AdNetworkSettings s;
  if (headless) {
    // Headless runs (scripts, tests) see every advert: fill all and answer 0.5 s after a load.
    // A shown advert stays open until a script closes it; runs without a script that want it
    // to close by itself pass --ad-auto-close.
    s.fill = AdFill::All;
    s.delay = 0.5;
  }
  auto bad = [&](std::string_view name, const std::string& value) {
    errors.push_back("--" + std::string(name) + " \"" + value + "\"");
  };
  if (auto fill = option("ad-fill"); !fill.empty()) {
    if (fill == "all") s.fill = AdFill::All;
    else if (fill == "test") s.fill = AdFill::TestUnitsOnly;
    else if (fill == "none") s.fill = AdFill::None;
    else bad("ad-fill", fill);
  }
  if (auto delay = option("ad-delay"); !delay.empty()) {
    if (auto v = parse_seconds(delay)) s.delay = *v;
    else bad("ad-delay", delay);
  }
  if (auto close = option("ad-auto-close"); !close.empty()) {
    if (close == "never") s.auto_close.reset();
    else if (auto v = parse_seconds(close)) s.auto_close = *v;
    else bad("ad-auto-close", close);
  }
  return s;
}

std::unique_ptr<AdNetwork> make_ad_network(App& app) {
  std::vector<std::string> errors;
  AdNetworkSettings settings = ad_network_settings(app.headless(), app.config().options, errors);
  for (const auto& e : errors) app.log().line("Ignoring " + e + ": not a valid value");
  return std::make_unique<StandInAdNetwork>(settings, [&app] { return app.real_time(); });
}

}  // namespace bl
