#pragma once
// Rigid bodies, colliders and triggers. A body's public fields are read by the physics world at
// each step; events reach the components of both objects in a stable order.
//
// A body is the nearest Rigidbody on a collider's object or its parents: all solid colliders
// below one body make one compound shape. A collider with no body is static world geometry
// (ground, kerbs, buildings). A trigger reports enter / stay / exit and never pushes anything.
// Events go to the components of the collider's own object and, when it differs, of its body's
// object, as long as they show and are enabled.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace bl {

class PhysicsWorld;
namespace physics {
class BulletWorld;
}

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
  ~Rigidbody() override;

  // What the physics step reads of every body each step, with the moves a moving car asks for
  // each step (below), fills one cache line of its own: a body costs the step one line of it.
  alignas(64) float drag = 0.0f;  // per second, as velocity /= 1 + drag * dt
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;
  bool detect_collisions = true;
  unsigned constraints = FreezeNone;  // world axes
  // Centre of mass relative to the object's origin, in its own axes.
  Vec3 center_of_mass{0, 0, 0};
  float mass = 1.0f;

 private:
  // Which kinds of request wait for the next step, so the step reads only those.
  enum Asked : unsigned char {
    AskedMovePosition = 1,
    AskedMoveRotation = 2,
    AskedVelocity = 4,
    AskedForce = 8,
    AskedSleep = 16,
  };
  unsigned char asked = 0;
  Vec3 move_to{0, 0, 0};               // with AskedMovePosition
  Quat turn_to = identity_rotation();  // with AskedMoveRotation

 public:
  Interpolation interpolation = Interpolation::None;
  // The solver runs the largest count asked for by any awake body.
  int solver_iterations = 6;
  int solver_velocity_iterations = 1;

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  // radians per second
  void set_angular_velocity(Vec3 w);
  // A force in newtons for the next step.
  void add_force(Vec3 f);
  // Moves the body to a position (and rotation) as a physics move during the next step.
  void move_position(Vec3 p);
  void move_rotation(Quat q);
  // A sleeping body stands exactly still until something wakes it.
  void sleep();
  void wake_up();
  bool is_sleeping() const;

  void on_enable() override;
  void on_disable() override;

 private:
  // The world's record of this body, and requests made before it exists.
  friend class physics::BulletWorld;
  // The other requests, each with its bit in `asked`.
  struct Pending {
    std::optional<Vec3> velocity, angular_velocity;
    Vec3 force{0, 0, 0};
    int sleep = 0;  // 1 sleep, -1 wake
  } pending;
  void* handle = nullptr;
  PhysicsWorld* world = nullptr;
  bool destroying = false;  // set while the component is being destroyed
};

// The shape's values are set through setters, which tell the world: a standing collider then
// costs the step nothing.
class Collider : public Component {
  BL_COMPONENT(Collider)
 public:
  ~Collider() override;

  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool trigger);
  Vec3 center() const { return center_; }
  void set_center(Vec3 center);
  // The rigid body this collider belongs to (on its object or a parent), or null if static.
  Rigidbody* attached_rigidbody() const;

  void on_enable() override;
  void on_disable() override;

 protected:
  // Tells the world this collider's shape changed.
  void reshaped();

 private:
  // The world's record of this collider.
  friend class physics::BulletWorld;
  void* handle = nullptr;
  PhysicsWorld* world = nullptr;
  bool is_trigger_ = false;
  Vec3 center_{0, 0, 0};
};

class BoxCollider : public Collider {
  BL_COMPONENT(BoxCollider)
 public:
  Vec3 size() const { return size_; }
  void set_size(Vec3 size);

 private:
  Vec3 size_{1, 1, 1};
};

struct Collision {
  GameObject* other = nullptr;       // the other collider's object
  Collider* collider = nullptr;      // the other object's collider
  Collider* this_collider = nullptr; // the collider of the receiving side that touched
  Rigidbody* rigidbody = nullptr;    // the other collider's body, or null for static geometry
  int contact_count = 0;
  float relative_speed = 0.0f;       // m/s along the contact normal at the first contact
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};              // pointing from the other collider toward this one
};

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

// A raycast wheel under a vehicle's body, and the suspension all its wheels share.
struct WheelMount {
  Vec3 connection{0, 0, 0};  // where the suspension meets the body, in the object's own axes
  float radius = 0.5f;
  bool front = false;
};

struct VehicleTuning {
  float suspension_rest = 0.45f;      // m
  float suspension_stiffness = 25.0f; // per kg of body mass and m of compression, per wheel
  float compression_damping = 4.0f;
  float relaxation_damping = 4.0f;
  float max_suspension_travel_cm = 25.0f;
  float max_suspension_force = 150000.0f;  // N per wheel
  float friction_slip = 1.2f;
  float roll_influence = 0.1f;
};

// The wheels of a raycast vehicle on a registered Rigidbody; the owner sets their inputs
// before each step.
class RaycastWheels {
 public:
  virtual ~RaycastWheels() = default;
  virtual std::size_t wheel_count() const = 0;
  virtual const WheelMount& wheel(std::size_t i) const = 0;
  // Inputs for the next step: engine force in N, brake as an impulse cap in N s per step,
  // steering angle in radians (positive turns right).
  virtual void set_engine_force(std::size_t wheel, float force) = 0;
  virtual void set_brake(std::size_t wheel, float impulse) = 0;
  virtual void set_steering(std::size_t wheel, float rad) = 0;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // One fixed step: bodies, then trigger and collision events.
  virtual void step(double dt) = 0;
  virtual std::optional<RaycastHit> raycast(Vec3 from, Vec3 dir, float max_distance,
                                            bool hit_triggers = false) = 0;
  // A sphere swept from `from` along `dir`: the first static solid collider it would touch
  // (moving bodies and triggers are passed through). `distance` is how far the sphere's centre
  // may travel; near a box's edges the answer errs short, never long.
  virtual std::optional<RaycastHit> sphere_cast_static(Vec3 from, Vec3 dir, float radius, float max_distance) = 0;
  virtual Vec3 gravity() const = 0;
  virtual void set_gravity(Vec3 g) = 0;
  // Whether colliders on two layers (0-31) touch; all pairs do unless switched off.
  virtual void set_layer_collision(int layer_a, int layer_b, bool collide) = 0;
  virtual bool layers_collide(int layer_a, int layer_b) const = 0;
  // Raises a collision enter between two colliders now, to both sides, as a contact with that
  // count and relative speed would (scripts and tools use it).
  virtual void report_collision(Collider& a, Collider& b, int contact_count,
                                float relative_speed) = 0;

  // A raycast vehicle on a registered body; the world owns it and the owner keeps a weak
  // reference, so the wheels go with the world.
  virtual std::shared_ptr<RaycastWheels> add_vehicle(Rigidbody& body, std::vector<WheelMount> wheels,
                                                     VehicleTuning tuning) = 0;
  virtual void remove_vehicle(RaycastWheels& wheels) = 0;

 private:
  // Bodies and colliders register themselves while they are enabled on a showing object.
  friend class Rigidbody;
  friend class Collider;
  virtual void attach(Rigidbody& body) = 0;
  virtual void detach(Rigidbody& body) = 0;
  virtual void attach(Collider& collider) = 0;
  virtual void detach(Collider& collider) = 0;
  // A registered collider's centre, size or trigger setting changed.
  virtual void changed(Collider& collider) = 0;
};

}  // namespace bl
