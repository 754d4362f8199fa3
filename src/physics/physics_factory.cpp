#include "engine/services.h"
#include "platform/physics.h"

namespace bl {

std::unique_ptr<PhysicsWorld> make_physics_world(App&) { return nullptr; }

}  // namespace bl
