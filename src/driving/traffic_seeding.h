#pragma once
// Fills the roads around the bus with traffic when a drive starts.
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/traffic.h"

namespace bl {

class GameObject;
class Log;

inline constexpr int drive_traffic_target = 50;
// Cars parked at the kerb in a drive with traffic: a handful over the whole city.
inline constexpr int drive_parked_cars = 6;
// The traffic system may decline a spawn (no free spot, its vehicle limit): after this many
// requests in all the drive starts with the vehicles it has.
inline constexpr int drive_traffic_max_requests = 4 * drive_traffic_target;

// The vehicles a drive starts with: the game option "traffic" (0 to the target) when it is
// given and valid, else the target.
int drive_traffic_wanted(const std::string& option, Log& log);
// The option's value when it is a whole number from 0 to the target.
std::optional<int> parse_drive_traffic(const std::string& option);

// Where a drive's parked cars may not stand: near the bus, near any object of the mission's
// environment (its stops, gates, zones and finish; null in free drive) and along the level's
// route.
TrafficParking drive_parking(const GameObject& bus, const GameObject* mission, std::vector<Vec3> route);

// Map 0 becomes the active map, the bus is monitored, and random vehicles are requested until
// the system counts `wanted` of them or the request bound is reached (one log line then); then,
// with any traffic, the parked cars. Returns the number of traffic vehicles.
int seed_drive_traffic(TrafficSystem& traffic, GameObject& bus, Log& log, int wanted = drive_traffic_target,
                       const TrafficParking& parking = {});

}  // namespace bl
