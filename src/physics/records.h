#pragma once
// The physics world's records of registered bodies and colliders, and what each Bullet
// collision object stands for (read by the pair filter, the raycasts and the contact scan).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics.h"

namespace bl::physics {

struct BodyRec;
struct ColliderRec;

// A body's compound shape, whose local bounds the step reads to work out a moved kinematic body's
// bounds in line (every compound in the world is one of these).
class BodyShape final : public btCompoundShape {
 public:
  using btCompoundShape::btCompoundShape;
  const btVector3& local_min() const { return m_localAabbMin; }
  const btVector3& local_max() const { return m_localAabbMax; }
};

// A kinematic body's turn rate as Bullet worked it out for a step that kept the body's basis, and
// that basis: a car on a straight lane keeps its basis step after step, and the rate for the same
// basis and step length is the same bits each time. One cache line.
struct alignas(64) KeptTurn {
  float basis[9];
  float angular[3];
  float dt = 0;
  bool valid = false;
};

// A kinematic body's bounds as worked out for a basis: the shape's half extents turned by that
// basis and its centre's offset from the body's origin. A car that keeps its basis has bounds that
// differ only by the move, and the same basis gives the same bits for both, so they are kept.
struct KeptBounds {
  float basis[9];
  btVector3 extent, turned_centre;
  bool valid = false;
};

// The user pointer of every Bullet collision object.
struct ObjectInfo {
  BodyRec* body = nullptr;        // a body's compound (solid colliders of a Rigidbody)
  ColliderRec* single = nullptr;  // a standalone collider: static geometry or a trigger
  int layer = 0;
  bool trigger = false;
  bool moving = false;     // dynamic or kinematic
  bool dynamic = false;
  bool collides = true;    // the body's detect_collisions
  const BodyRec* owner = nullptr;  // the body a trigger belongs to (never paired with it)
};

// A standalone collider's record watches its object: a move or a new layer puts it on the
// world's list of records to look at in the next step, so standing scenery costs a step nothing.
struct ColliderRec final : TransformWatcher {
  void transform_changed(GameObject&) override { queue(); }
  void queue() {
    if (queued) return;
    queued = true;
    changes->push_back(this);
  }

  Collider* collider = nullptr;  // null once detached; freed at the next sync
  BoxCollider* box = nullptr;    // the same collider when it is a box
  std::vector<ColliderRec*>* changes = nullptr;  // the world's list of records to look at
  bool queued = false;    // on that list
  bool watching = false;  // watching its object
  // What the shape was built from.
  Vec3 built_size{0, 0, 0}, built_center{0, 0, 0}, built_scale{1, 1, 1};
  std::uint64_t version = ~0ull;
  std::uint32_t serial = 0;      // registration order: the key of stable event order
  bool built_trigger = false;
  bool placed = false;
  BodyRec* owner = nullptr;      // the body it belongs to (solid child or moving trigger)
  int child_index = -1;          // index in the owner's compound, for solid children
  // A standalone collision object (static solid or trigger); null for compound children.
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btBoxShape> shape;
  ObjectInfo info;
};

// A body's record watches its object, so the step reads the object only after someone else
// moved it (a teleport) or changed its layer: the world's own pose writes clear the mark.
struct alignas(64) BodyRec final : TransformWatcher {
  void transform_changed(GameObject& o) override {
    touched = true;
    if (o.layer() != layer) relayered = true;
  }

  // What every step reads of a standing kinematic body comes first, in the record's first cache
  // line: with thousands of cars, a standing one then costs the step that line and its
  // Rigidbody's.
  Rigidbody* rb = nullptr;  // null once detached; freed at the next sync
  // The bytes of the Rigidbody's fields from drag to mass as they were when they last matched
  // the values applied: while they stay the same, the fields need no look.
  unsigned char fields_seen[32];
  // Its place in the step's list of moving objects, taken while the world's layout was
  // `place_layout`.
  int place = -1;
  std::uint32_t place_layout = ~0u;
  bool fields_seen_valid = false;
  bool rebuild = true;
  bool reshaped = false;  // a child collider's centre or size was set since the last step
  bool touched = true;     // the object changed since `version` was taken
  bool relayered = false;  // its layer may differ from `layer`
  bool resting = false;    // kinematic: its standing velocity is set and nothing moved it since

  // Field values last applied to Bullet.
  float drag = -1, angular_drag = -1;
  unsigned constraints = ~0u;
  Vec3 com{0, 0, 0};
  bool gravity = true, kinematic = false, collides = true;
  bool moved_this_step = false;  // kinematic: a move or teleport gave it a velocity
  bool requested_move = false;   // a move_position / move_rotation was applied this step

  std::unique_ptr<btRigidBody> body;
  GameObject* object = nullptr;  // the Rigidbody's
  std::uint64_t version = ~0ull;  // the object's transform version after our last write
  // Kinematic: the rotation last asked of the body by a move, and the one read back from the basis
  // it gave. A car on a straight lane asks for the same rotation step after step; the same bits
  // give the same basis, which reads back the same, so both conversions are then left out. On the
  // line a moving car's step reads anyway.
  Quat turn_asked = identity_rotation(), turn_read = identity_rotation();
  bool turn_built = false;  // the body's basis is the one built from `turn_asked`
  bool turn_read_valid = false;  // and `turn_read` was read back from it
  float mass = -1;
  int layer = -1;
  bool watching = false;
  std::vector<ColliderRec*> children;  // solid colliders in compound order

  std::unique_ptr<BodyShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<std::unique_ptr<btBoxShape>> child_shapes;
  ObjectInfo info;
  // Dynamic bodies' velocities at the start of the step (relative speeds of new contacts use
  // them; a kinematic body's velocity during the step is the one Bullet derives from its move).
  btVector3 pre_linear{0, 0, 0}, pre_angular{0, 0, 0};
  // Interpolation: the pose before and after the latest step.
  btTransform previous = btTransform::getIdentity();
  KeptTurn kept_turn;  // kinematic
  KeptBounds kept_bounds;  // kinematic, for its compound: forgotten when the body is rebuilt
};

inline btVector3 to_bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 from_bt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion to_bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace bl::physics
