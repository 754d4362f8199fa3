#include "driving/traffic_seeding.h"

#include <string>

#include "platform/log.h"
#include "platform/traffic.h"

namespace bl {

int seed_drive_traffic(TrafficSystem& traffic, GameObject& bus, Log& log) {
  traffic.set_active_map(0);
  traffic.add_monitored_transform(bus);
  int requests = 0;
  while (traffic.total_vehicles() < drive_traffic_target && requests < drive_traffic_max_requests) {
    traffic.spawn_random_vehicle(-1, -1);
    ++requests;
  }
  const int vehicles = traffic.total_vehicles();
  if (vehicles < drive_traffic_target)
    log.line("traffic: " + std::to_string(vehicles) + " vehicles after " + std::to_string(requests) +
             " spawn requests");
  return vehicles;
}

}  // namespace bl
