#include "physics/raycast.h"

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bl::physics {

namespace {

// The query box as the node test wants it: its corners in SIMD registers where there are some.
struct QueryBox {
#if defined(__SSE2__)
  __m128 lo, hi;
  QueryBox(const btVector3& l, const btVector3& h)
      : lo(_mm_setr_ps(l.x(), l.y(), l.z(), 0)), hi(_mm_setr_ps(h.x(), h.y(), h.z(), 0)) {}
#else
  btVector3 lo, hi;
  QueryBox(const btVector3& l, const btVector3& h) : lo(l), hi(h) {}
#endif
};

// Whether a node's box touches the query box: apart on no axis (a NaN side counts as touching,
// as in a test of each side on its own).
bool touches(const btDbvtNode* node, const QueryBox& box) {
  const btVector3& mins = node->volume.Mins();
  const btVector3& maxs = node->volume.Maxs();
#if defined(__SSE2__)
  const __m128 apart = _mm_or_ps(_mm_cmplt_ps(box.hi, _mm_loadu_ps(&mins.x())),
                                 _mm_cmplt_ps(_mm_loadu_ps(&maxs.x()), box.lo));
  return (_mm_movemask_ps(apart) & 7) == 0;
#else
  return !((mins.x() > box.hi.x()) | (maxs.x() < box.lo.x()) | (mins.y() > box.hi.y()) |
           (maxs.y() < box.lo.y()) | (mins.z() > box.hi.z()) | (maxs.z() < box.lo.z()));
#endif
}

// The leaves of one broadphase tree whose boxes touch the box `lo`..`hi`, depth first in the
// order Bullet's own ray test visits them (a node's second child before its first). A box test
// per node is far cheaper than Bullet's slab test, and lets through every leaf that test does
// (a few more, which the exact box test after it turns away), so the nearest hit and the order
// of equal ones stay the same. Children are tested before they are stacked, and the walk goes
// straight on into a touching child, so most nodes cost one test and no stack traffic.
void touching_leaves(const btDbvt& tree, const QueryBox& box, std::vector<const btDbvtNode*>& stack,
                     std::vector<const btDbvtNode*>& out) {
  const btDbvtNode* node = tree.m_root;
  if (!node || !touches(node, box)) return;
  stack.clear();
  for (;;) {
    if (node->isinternal()) {
      const btDbvtNode* first = node->childs[0];
      const btDbvtNode* second = node->childs[1];
      const bool first_touches = touches(first, box);
      if (touches(second, box)) {
        if (first_touches) stack.push_back(first);
        node = second;
        continue;
      }
      if (first_touches) {
        node = first;
        continue;
      }
    } else {
      out.push_back(node);
    }
    if (stack.empty()) return;
    node = stack.back();
    stack.pop_back();
  }
}

// The box of the segment from..to grown by `grow` on every side, and a hair over, so rounding
// never keeps out a leaf Bullet would take.
void segment_box(const btVector3& from, const btVector3& to, btScalar grow, btVector3& lo, btVector3& hi) {
  const btVector3 slack(grow + btScalar(1e-4), grow + btScalar(1e-4), grow + btScalar(1e-4));
  lo = from;
  hi = from;
  lo.setMin(to);
  hi.setMax(to);
  lo -= slack;
  hi += slack;
}

// The broadphase's leaves touching the box `lo`..`hi`: the moving objects' tree first, then the
// resting ones', as Bullet's ray test gives them.
void find_leaves(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                 std::vector<const btDbvtNode*>& out) {
  thread_local std::vector<const btDbvtNode*> stack;
  const QueryBox box(lo, hi);
  for (const btDbvt& tree : broadphase.m_sets) touching_leaves(tree, box, stack, out);
}

const btCollisionObject* object_of(const btDbvtNode* leaf) {
  return static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
}

bool wanted(const btCollisionObject* obj, bool hit_triggers, const btCollisionObject* skip) {
  if (obj == skip) return false;
  auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
  if (!info || !info->collides) return false;
  if (info->trigger) return hit_triggers && info->single->collider;
  if (info->single) return info->single->collider != nullptr;
  return info->body->rb && !info->body->children.empty();
}

// The ray from `a` to `b` against a box of half extents `h` centred at the origin of `t`:
// the fraction where it enters, or nothing (also when it starts inside).
bool hit_box(const btTransform& t, const btVector3& h, const btVector3& a, const btVector3& b, btScalar& fraction,
             btVector3& normal) {
  btTransform inv = t.inverse();
  btVector3 p = inv * a, q = inv * b, d = q - p;
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar sign = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < btScalar(1e-9)) {
      if (p[i] < -h[i] || p[i] > h[i]) return false;
      continue;
    }
    btScalar t1 = (-h[i] - p[i]) / d[i], t2 = (h[i] - p[i]) / d[i];
    btScalar s = -1;  // entering through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > enter) {
      enter = t1;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // starts inside
  fraction = enter;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  normal = t.getBasis() * n;
  return true;
}

}  // namespace

namespace {

// The nearest box hit along from..to among the candidate leaves, each box grown by `grow` on
// every side.
template <class Wanted>
RayResult nearest_box(const std::vector<const btDbvtNode*>& candidates, const btVector3& from, const btVector3& to,
                      btScalar grow, Wanted wanted_object) {
  const btVector3 reach(grow, grow, grow);
  RayResult best;
  for (const btDbvtNode* leaf : candidates) {
    const btCollisionObject* obj = object_of(leaf);
    if (!wanted_object(obj)) continue;
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& t = obj->getWorldTransform();
    auto test = [&](const btBoxShape& box, const btTransform& bt, int child) {
      btScalar f;
      btVector3 n;
      if (hit_box(bt, box.getHalfExtentsWithMargin() + reach, from, to, f, n) && f < best.fraction) {
        best.object = obj;
        best.child = child;
        best.fraction = f;
        best.normal = n;
      }
    };
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      test(*static_cast<const btBoxShape*>(shape), t, -1);
    } else if (shape->isCompound()) {
      auto* c = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (c->getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE)
          test(*static_cast<const btBoxShape*>(c->getChildShape(i)), t * c->getChildTransform(i), i);
    }
  }
  if (best.hit()) best.point = from.lerp(to, best.fraction);
  return best;
}

// The leaves for the segment from..to grown by `grow`.
const std::vector<const btDbvtNode*>& segment_leaves(const btDbvtBroadphase& broadphase, const btVector3& from,
                                                     const btVector3& to, btScalar grow) {
  thread_local std::vector<const btDbvtNode*> candidates;
  candidates.clear();
  btVector3 lo, hi;
  segment_box(from, to, grow, lo, hi);
  find_leaves(broadphase, lo, hi, candidates);
  return candidates;
}

}  // namespace

RayResult cast_ray(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to, bool hit_triggers,
                   const btCollisionObject* skip) {
  return nearest_box(segment_leaves(broadphase, from, to, 0), from, to, 0,
                     [&](const btCollisionObject* obj) { return wanted(obj, hit_triggers, skip); });
}

RayResult cast_sphere_static(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                             btScalar radius, LeafCache& cache) {
  btVector3 lo, hi;
  segment_box(from, to, radius, lo, hi);
  return nearest_box(cache.leaves(broadphase, lo, hi, lo, hi), from, to, radius, [](const btCollisionObject* obj) {
    auto* info = static_cast<const ObjectInfo*>(obj->getUserPointer());
    return info && !info->trigger && !info->moving && info->single && info->single->collider;
  });
}

// The kept leaves inside a box that holds the query's are the walk's leaves for the query, in
// its order: a leaf that touches the query's box touches every box around it, and so do the
// nodes above it, whose boxes hold it.
const std::vector<const btDbvtNode*>& LeafCache::leaves(const btDbvtBroadphase& broadphase, const btVector3& lo,
                                                        const btVector3& hi, const btVector3& around_lo,
                                                        const btVector3& around_hi) {
  if (!valid_ || !(lo_.x() <= lo.x() && lo_.y() <= lo.y() && lo_.z() <= lo.z() && hi.x() <= hi_.x() &&
                   hi.y() <= hi_.y() && hi.z() <= hi_.z())) {
    lo_ = around_lo;
    hi_ = around_hi;
    kept_.clear();
    find_leaves(broadphase, lo_, hi_, kept_);
    valid_ = true;
  }
  picked_.clear();
  const QueryBox box(lo, hi);
  for (const btDbvtNode* leaf : kept_)
    if (touches(leaf, box)) picked_.push_back(leaf);
  return picked_;
}

void* SolidRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  btVector3 lo, hi;
  segment_box(from, to, 0, lo, hi);
  // Around the chassis and this ray: the other wheels' rays fall inside.
  btVector3 around_lo = lo, around_hi = hi;
  if (const btBroadphaseProxy* proxy = chassis_->getBroadphaseHandle()) {
    around_lo.setMin(proxy->m_aabbMin);
    around_hi.setMax(proxy->m_aabbMax);
  }
  const btVector3 margin(near_margin, near_margin, near_margin);
  RayResult r = nearest_box(near_.leaves(broadphase_, lo, hi, around_lo - margin, around_hi + margin), from, to, 0,
                            [&](const btCollisionObject* obj) { return wanted(obj, false, chassis_); });
  if (!r.hit()) return nullptr;
  result.m_hitPointInWorld = r.point;
  result.m_hitNormalInWorld = r.normal;
  result.m_distFraction = r.fraction;
  return const_cast<btCollisionObject*>(r.object);
}

}  // namespace bl::physics
