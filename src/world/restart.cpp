/*
 * Offers an operation, callable by name, that loads scene 0.
 */
#include "world/restart.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace bl {

BL_REFLECT(restart) { b.op("Restart", &restart::Restart); }

void restart::Restart() { engine().scenes().load(0); }

}  // namespace bl
