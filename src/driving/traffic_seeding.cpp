/*
 * Works out how many vehicles a drive starts with, where parked cars must keep away, and then
 * fills the traffic system to that number. The count comes from a text option that is parsed
 * strictly, and the seeding takes both results as its arguments.
 */
#include "driving/traffic_seeding.h"

#include <charconv>
#include <string>

#include "platform/log.h"
#include "platform/object.h"

namespace bl {

int drive_traffic_wanted(const std::string& option, Log& log) {
  // An option that was not given takes the target silently; only one that fails to parse is
  // logged.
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
  // The whole text must be consumed, so "12x" fails although 12 was read. Leading spaces and a
  // plus sign fail too, since from_chars accepts neither.
  if (ec != std::errc() || end != option.data() + option.size() || n < 0 || n > drive_traffic_target)
    return std::nullopt;
  return n;
}

namespace {
// Adds the object's own position, then those of its descendants at every depth.
void add_positions(const GameObject& o, std::vector<Vec3>& out) {
  out.push_back(o.position());
  for (const GameObject* c : o.children()) add_positions(*c, out);
}
}  // namespace

TrafficParking drive_parking(const GameObject& bus, const GameObject* mission, std::vector<Vec3> route) {
  TrafficParking parking;
  parking.cars = drive_parked_cars;
  parking.keep_clear.push_back(bus.position());
  if (mission) add_positions(*mission, parking.keep_clear);
  // The bus's position leads the route, so the stretch up to its first point counts too; an empty
  // route stays empty.
  if (!route.empty()) route.insert(route.begin(), bus.position());
  parking.route = std::move(route);
  return parking;
}

int seed_drive_traffic(TrafficSystem& traffic, GameObject& bus, Log& log, int wanted, const TrafficParking& parking) {
  traffic.set_active_map(0);
  traffic.add_monitored_transform(bus);
  int requests = 0;
  // The system's count is read again on each pass, so a declined spawn uses up a request without
  // counting as a vehicle. At most 200 requests are made.
  while (traffic.total_vehicles() < wanted && requests < drive_traffic_max_requests) {
    traffic.spawn_random_vehicle(-1, -1);
    ++requests;
  }
  if (wanted > 0) traffic.park_vehicles(parking);
  const int vehicles = traffic.total_vehicles();
  if (vehicles < wanted)
    log.line("traffic: " + std::to_string(vehicles) + " vehicles after " + std::to_string(requests) +
             " spawn requests");
  return vehicles;
}

}  // namespace bl
