/*
 * Walks along each kerbside lane in fixed steps and keeps the spots that are clear of the given
 * points and route. Clearances to these are measured on the ground, ignoring height, and
 * half_length is added to them so that the car's ends, not just its centre, stay out.
 */
#include "packages/traffic/kerb_parking.h"

#include <algorithm>
#include <limits>

#include "packages/traffic/footprint.h"

namespace bl::traffic {

float distance_to_line(Vec3 p, const std::vector<Vec3>& points) {
  const Vec2 q = ground(p);
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = ground(points[i]);
    // The last point is paired with itself, a segment of no length, so a single point still
    // counts.
    const Vec2 b = i + 1 < points.size() ? ground(points[i + 1]) : a;
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::length(a + ab * t - q));
  }
  return best;
}

std::vector<KerbSpot> kerb_spots(const LaneNetwork& net, const TrafficParking& rules, float half_length) {
  std::vector<KerbSpot> spots;
  for (int l = 0; l < net.lane_count(); ++l) {
    const Lane& lane = net.lane(l);
    if (lane.is_connector() || lane.outer >= 0 || lane.inner < 0) continue;
    const float lo = parking_junction_clearance + half_length;
    const float hi = lane.length - parking_junction_clearance - half_length;
    int segment = 0;
    // With a half length of 2 m, a 90 m lane gives spots at 42 and 46 m; one under 84 m has lo
    // above hi and gives none.
    for (float s = lo; s <= hi; s += parking_spot_spacing) {
      KerbSpot spot{l, s};
      spot.position = net.point_at(l, s, segment, spot.direction);
      const bool near_point = std::any_of(rules.keep_clear.begin(), rules.keep_clear.end(), [&](Vec3 k) {
        return glm::length(ground(k) - ground(spot.position)) < rules.clear_distance + half_length;
      });
      if (near_point || distance_to_line(spot.position, rules.route) < rules.route_distance + half_length) continue;
      spots.push_back(spot);
    }
  }
  return spots;
}

}  // namespace bl::traffic
