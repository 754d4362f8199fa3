/*
 * Makes the Bullet world, which keeps a pointer to the app's clock.
 */
#include "engine/app.h"
#include "engine/services.h"
#include "physics/bullet_world.h"

namespace bl {

std::unique_ptr<PhysicsWorld> make_physics_world(App& app) {
  return std::make_unique<physics::BulletWorld>(&app.clock());
}

}  // namespace bl
