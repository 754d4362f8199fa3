#pragma once
// The scene of the render benchmark: a city drive as the game draws it, made to a fixed recipe
// so every run draws the same: a road grid with markings, buildings, trees, people, the bus
// driving with the camera behind it, 50 traffic cars moving along the roads and a HUD of texts,
// images and buttons.
#include "platform/scene.h"

namespace bl {

inline constexpr int bench_traffic_cars = 50;

void build_bench_scene(Scene& scene);

}  // namespace bl
