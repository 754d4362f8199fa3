#pragma once
// What the driving scene asks of the bus and of the follow camera, in one place: speed, engine,
// drag, the reset lift and the camera switch.
#include <string_view>

#include "platform/object.h"

namespace bl {

// The bus's speed in km/h (0 without a bus).
float bus_speed_kmh(const GameObject* bus);
// Signed: negative while reversing.
float bus_forward_speed_kmh(const GameObject* bus);
void bus_start_engine(GameObject* bus);
// Clears the engine-running flag and the throttle input.
void bus_kill_engine(GameObject* bus);
void bus_set_drag(GameObject* bus, float drag);
// The vehicle controller's reset: its hooks run, among them put_bus_upright.
void bus_reset(GameObject* bus);
// The game's reset of the bus: upright again, turned 10 degrees further, lifted by 3 units.
void put_bus_upright(GameObject& bus);

// Passengers are boarding: the bus's child 2 shows from the stop until the boarding zone's end.
bool bus_boarding(const GameObject* bus);

// Plays a clip of that name once from the bus (nothing without a bus or its sound source).
void bus_play(GameObject* bus, std::string_view clip, float volume = 1.0f);

// The object that carries the follow camera, or null.
GameObject* find_follow_camera(const Scene& scene);
// Holds the view while the bus stands (a stop, an empty tank): the camera then follows slowly
// instead of freezing, so a bus still rolling never leaves the picture.
void hold_follow_camera(GameObject* camera_holder, bool held);

}  // namespace bl
