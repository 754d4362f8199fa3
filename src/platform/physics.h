#pragma once
// Rigid bodies, colliders and triggers. Public fields are read by the physics world at each
// step; events reach the components of both objects in a stable order.
#include <cstdint>
#include <optional>

#include "platform/math.h"
#include "platform/object.h"

namespace bl {

enum Constraint : unsigned {
  FreezeNone = 0,
  FreezePositionX = 1u << 0,
  FreezePositionY = 1u << 1,
  FreezePositionZ = 1u << 2,
  FreezeRotationX = 1u << 3,
  FreezeRotationY = 1u << 4,
  FreezeRotationZ = 1u << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

enum class Interpolation { None, Interpolate };

class Rigidbody : public Component {
  BL_COMPONENT(Rigidbody)
 public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;
  bool detect_collisions = true;
  unsigned constraints = FreezeNone;
  Interpolation interpolation = Interpolation::None;
  int solver_iterations = 6;
  int solver_velocity_iterations = 1;

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 w);
  void add_force(Vec3 f);
  // Moves the body to a position (and rotation) as a physics move during the next step.
  void move_position(Vec3 p);
  void move_rotation(Quat q);
  void sleep();
  void wake_up();
  bool is_sleeping() const;

  // Physics side: the world's handle for this body.
  void* handle = nullptr;
};

class Collider : public Component {
  BL_COMPONENT(Collider)
 public:
  bool is_trigger = false;
  Vec3 center{0, 0, 0};
  // The rigid body this collider belongs to (on its object or a parent), or null if static.
  Rigidbody* attached_rigidbody() const;
  void* handle = nullptr;
};

class BoxCollider : public Collider {
  BL_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
};

struct Collision {
  GameObject* other = nullptr;
  Collider* collider = nullptr;  // the other object's collider
  int contact_count = 0;
  float relative_speed = 0.0f;   // m/s along the contact normal at the first contact
  Vec3 point{0, 0, 0};
};

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // One fixed step: bodies, then trigger and collision events.
  virtual void step(double dt) = 0;
  virtual std::optional<RaycastHit> raycast(Vec3 from, Vec3 dir, float max_distance,
                                            bool hit_triggers = false) = 0;
  virtual Vec3 gravity() const = 0;
};

}  // namespace bl
