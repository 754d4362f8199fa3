/*
 * Checks the options one after another and returns the message for the first bad value, so the
 * order here decides which error shows when several are wrong. An absent autopilot, traffic or
 * feed-url option passes.
 */
#include "app/option_check.h"

#include <vector>

#include "app/autopilot.h"
#include "driving/traffic_seeding.h"
#include "packages/adnetwork/stand_in_ad_network.h"
#include "platform/web.h"

#if BUSLINE_DESKTOP
#include "app/desktop/desktop_options.h"
#endif

namespace bl {

std::string check_game_options(const std::map<std::string, std::string>& options) {
  std::string error;
  if (auto it = options.find("autopilot"); it != options.end() && !parse_autopilot_level(it->second, error))
    return error;
  if (auto it = options.find("traffic"); it != options.end() && !parse_drive_traffic(it->second))
    return "--traffic needs a number of vehicles from 0 to " + std::to_string(drive_traffic_target) + ", not \"" +
           it->second + "\"";
  if (auto it = options.find("feed-url"); it != options.end() && !is_http_url(it->second) && !file_url_path(it->second))
    return "--feed-url needs an http://, https:// or file:// address, not \"" + it->second + "\"";
  std::vector<std::string> errors;
  // Called for the errors it adds to the list; any result is dropped.
  ad_network_settings(false, options, errors);
#if BUSLINE_DESKTOP
  // Desktop options are checked headless too: a run that ignores them still names a bad one.
  for (const std::string& e : read_desktop_options(options).errors) errors.push_back(e);
#endif
  // Only the first collected error is named, so the ad network's errors come before the desktop
  // ones.
  if (!errors.empty()) return errors.front() + " is not a valid value";
  return {};
}

}  // namespace bl
