#pragma once
// Rays that see solid colliders only (triggers when asked), skipping one object: the world's
// raycasts and the raycast vehicles' wheels. Bullet's own vehicle raycaster hits triggers, so
// a bus over a low trigger pad would count its wheels as in the air.
#include <btBulletDynamicsCommon.h>

#include "physics/records.h"

namespace bl::physics {

struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  SolidRayCallback(const btVector3& from, const btVector3& to, bool hit_triggers,
                   const btCollisionObject* skip)
      : ClosestRayResultCallback(from, to), hit_triggers_(hit_triggers), skip_(skip) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == skip_) return false;
    auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
    if (!info || !info->collides) return false;
    if (info->trigger) return hit_triggers_ && info->single->collider;
    if (info->single) return info->single->collider != nullptr;
    return info->body->rb && !info->body->children.empty();
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // For a compound, Bullet reports the child's index as the triangle index.
    child_index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
  }

  int child_index = -1;

 private:
  bool hit_triggers_;
  const btCollisionObject* skip_;
};

class SolidRaycaster : public btVehicleRaycaster {
 public:
  SolidRaycaster(btCollisionWorld& world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    SolidRayCallback cb(from, to, false, chassis_);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  btCollisionWorld& world_;
  const btCollisionObject* chassis_;
};

}  // namespace bl::physics
