#include "driving/traffic_seeding.h"

#include <charconv>
#include <string>

#include "platform/log.h"
#include "platform/traffic.h"

namespace bl {

int drive_traffic_wanted(const std::string& option, Log& log) {
  if (option.empty()) return drive_traffic_target;
  const std::optional<int> n = parse_drive_traffic(option);
  if (!n) {
    log.line("traffic: \"" + option + "\" is not a number of vehicles from 0 to " +
             std::to_string(drive_traffic_target) + ": starting with " + std::to_string(drive_traffic_target));
    return drive_traffic_target;
  }
  return *n;
}

std::optional<int> parse_drive_traffic(const std::string& option) {
  int n = -1;
  const auto [end, ec] = std::from_chars(option.data(), option.data() + option.size(), n);
  if (ec != std::errc() || end != option.data() + option.size() || n < 0 || n > drive_traffic_target)
    return std::nullopt;
  return n;
}

int seed_drive_traffic(TrafficSystem& traffic, GameObject& bus, Log& log, int wanted) {
  traffic.set_active_map(0);
  traffic.add_monitored_transform(bus);
  int requests = 0;
  while (traffic.total_vehicles() < wanted && requests < drive_traffic_max_requests) {
    traffic.spawn_random_vehicle(-1, -1);
    ++requests;
  }
  const int vehicles = traffic.total_vehicles();
  if (vehicles < wanted)
    log.line("traffic: " + std::to_string(vehicles) + " vehicles after " + std::to_string(requests) +
             " spawn requests");
  return vehicles;
}

}  // namespace bl
