#pragma once
// Fills the roads around the bus with traffic when a drive starts.
#include <optional>
#include <string>

namespace bl {

class GameObject;
class Log;
class TrafficSystem;

inline constexpr int drive_traffic_target = 50;
// The traffic system may decline a spawn (no free spot, its vehicle limit): after this many
// requests in all the drive starts with the vehicles it has.
inline constexpr int drive_traffic_max_requests = 4 * drive_traffic_target;

// The vehicles a drive starts with: the game option "traffic" (0 to the target) when it is
// given and valid, else the target.
int drive_traffic_wanted(const std::string& option, Log& log);
// The option's value when it is a whole number from 0 to the target.
std::optional<int> parse_drive_traffic(const std::string& option);

// Map 0 becomes the active map, the bus is monitored, and random vehicles are requested until
// the system counts `wanted` of them or the request bound is reached (one log line then).
// Returns the number of traffic vehicles.
int seed_drive_traffic(TrafficSystem& traffic, GameObject& bus, Log& log, int wanted = drive_traffic_target);

}  // namespace bl
