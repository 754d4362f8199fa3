#pragma once
// Small road networks for the traffic tests.
#include "platform/traffic.h"

namespace bl::test {

// A grid of n x n junctions `spacing` metres apart, every road two-way with `lanes` lanes a side.
inline TrafficMap grid_map(int n, float spacing, int lanes = 1) {
  TrafficMap map;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) map.junctions.push_back({Vec3(x * spacing, 0, z * spacing)});
  auto road = [&](int a, int b) {
    TrafficRoad r;
    r.from = a;
    r.to = b;
    r.points = {map.junctions[a].position, map.junctions[b].position};
    r.lanes_forward = r.lanes_backward = lanes;
    map.roads.push_back(r);
  };
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      if (x + 1 < n) road(z * n + x, z * n + x + 1);
      if (z + 1 < n) road(z * n + x, (z + 1) * n + x);
    }
  return map;
}

// One straight road along +z between two dead-end junctions, so vehicles turn back at each end.
inline TrafficMap straight_map(float length, int lanes_forward = 1, int lanes_backward = 1) {
  TrafficMap map;
  map.junctions = {{Vec3(0, 0, 0)}, {Vec3(0, 0, length)}};
  TrafficRoad r;
  r.from = 0;
  r.to = 1;
  r.points = {Vec3(0, 0, 0), Vec3(0, 0, length)};
  r.lanes_forward = lanes_forward;
  r.lanes_backward = lanes_backward;
  map.roads.push_back(r);
  return map;
}

}  // namespace bl::test
