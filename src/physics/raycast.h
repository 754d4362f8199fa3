#pragma once
// Rays that see solid colliders only (triggers when asked), skipping one object: the world's
// raycasts and the raycast vehicles' wheels. Bullet's own vehicle raycaster hits triggers, so
// a bus over a low trigger pad would count its wheels as in the air; and its convex casts miss
// by centimetres on large boxes such as a city's ground, so boxes are hit exactly here, slab by
// slab, after the broadphase has picked the candidates.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "physics/records.h"

namespace bl::physics {

struct RayResult {
  const btCollisionObject* object = nullptr;
  int child = -1;        // compound child index, -1 for a standalone box
  btScalar fraction = 1; // of the way from `from` to `to`
  btVector3 normal{0, 1, 0};
  btVector3 point{0, 0, 0};
  bool hit() const { return object != nullptr; }
};

RayResult cast_ray(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to, bool hit_triggers,
                   const btCollisionObject* skip);

// The broadphase's leaves touching a box, kept while the trees stand still (whoever keeps them
// calls forget() before the trees change): a query whose box lies inside takes its leaves from
// them, the same leaves in the same order as a walk of its own.
class LeafCache {
 public:
  void forget() { valid_ = false; }
  // The leaves touching lo..hi; when the kept ones do not cover it, the leaves touching
  // around_lo..around_hi (which holds lo..hi) are walked and kept.
  const std::vector<const btDbvtNode*>& leaves(const btDbvtBroadphase& broadphase, const btVector3& lo,
                                               const btVector3& hi, const btVector3& around_lo,
                                               const btVector3& around_hi);

 private:
  btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
  std::vector<const btDbvtNode*> kept_, picked_;
  bool valid_ = false;
};

// A sphere of `radius` swept from `from` to `to` against static solid boxes only (moving bodies
// and triggers are passed through). Each box is grown by the radius on every side, so the
// sweep stops a little early near a box's edges and corners, never late: a camera moved to the
// result stays outside every box. A sweep that starts inside a grown box ignores that box. The
// leaves come from `cache` when it covers the sweep (a narrower sweep along the same way).
RayResult cast_sphere_static(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                             btScalar radius, LeafCache& cache);

// A vehicle's wheel rays. The broadphase's leaves around the chassis are taken once for all of
// its wheels (the trees stand still while a step casts them) and kept until forget(), which the
// world calls once the step is over.
class SolidRaycaster : public btVehicleRaycaster {
 public:
  SolidRaycaster(const btDbvtBroadphase& broadphase, const btCollisionObject* chassis)
      : broadphase_(broadphase), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
  void forget() { near_.forget(); }

 private:
  // How far around the chassis and the first ray the leaves are taken, in metres.
  static constexpr btScalar near_margin = 1;
  const btDbvtBroadphase& broadphase_;
  const btCollisionObject* chassis_;
  LeafCache near_;
};

}  // namespace bl::physics
