#include "physics/step_world.h"

#include "physics/records.h"

namespace bl::physics {

namespace {
const BodyRec* kinematic_body(const btCollisionObject* o) {
  const auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
  const BodyRec* b = info ? info->body : nullptr;
  return b && b->kinematic ? b : nullptr;
}
}  // namespace

void StepWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (const BodyRec* b = kinematic_body(o); b && !b->moved_this_step) {
      // Its bounds stand; touching them keeps it among the broadphase's moving objects, so it
      // is not filed away with the static ones and back each time it moves again.
      if (btBroadphaseProxy* proxy = o->getBroadphaseHandle())
        getBroadphase()->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, m_dispatcher1);
    } else if (o->isActive()) {
      updateSingleAabb(o);
    }
  }
}

void StepWorld::saveKinematicState(btScalar dt) {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    btRigidBody* body = btRigidBody::upcast(o);
    if (!body || !body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    if (const BodyRec* b = kinematic_body(o); b && !b->moved_this_step) continue;
    body->saveKinematicState(dt);
  }
}

}  // namespace bl::physics
