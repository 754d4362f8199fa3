#pragma once
// Where cars may be parked: spots on the centre of kerbside lanes that have a lane beside them
// for traffic to pass in, in the middle stretch of the lane (queues and turning cars at either
// junction never reach them), clear of the drive's keep-clear points and of the bus's route.
#include <vector>

#include "packages/traffic/lane_network.h"
#include "platform/traffic.h"

namespace bl::traffic {

struct KerbSpot {
  int lane = -1;
  float s = 0.0f;  // distance along the lane
  Vec3 position{0, 0, 0};
  Vec3 direction{0, 0, 1};
};

// A parked car's centre stays this far from either end of its lane.
inline constexpr float parking_junction_clearance = 40.0f;
// Candidate spots are this far apart along a lane.
inline constexpr float parking_spot_spacing = 4.0f;

// Every candidate spot for a car of up to `half_length`, lane by lane, in lane order.
std::vector<KerbSpot> kerb_spots(const LaneNetwork& net, const TrafficParking& rules, float half_length);

// The shortest ground distance from `p` to the line through `points` (a single point counts;
// none is infinitely far).
float distance_to_line(Vec3 p, const std::vector<Vec3>& points);

}  // namespace bl::traffic
