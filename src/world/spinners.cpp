/*
 * Adds a local rotation to each object per update; two of the three components scale it by frame
 * time.
 */
#include "world/spinners.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace bl {

BL_REFLECT(Rotater) { b.field("Value", &Rotater::Value); }
BL_REFLECT(Rotations) { b.field("cameraRotateSpeed", &Rotations::cameraRotateSpeed); }
BL_REFLECT(Rotateobject) { b.field("speed", &Rotateobject::speed); }

// At 60 frames a second the default of 3 makes 180 degrees a second.
void Rotater::update() { object().rotate_local({1, 0, 0}, -Value); }

void Rotations::update() { object().rotate_local({1, 0, 0}, cameraRotateSpeed * engine().clock().delta_time()); }

// Added to the angle the object was placed with.
void Rotateobject::start() { object().rotate_local({0, 1, 0}, engine().random().range(0.0f, 360.0f)); }

void Rotateobject::update() { object().rotate_local({0, 1, 0}, speed * engine().clock().delta_time()); }

}  // namespace bl
