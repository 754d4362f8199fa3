// Rigidbody and collider components: requests go straight to the Bullet body once it exists,
// else they wait in `pending` for the world's next step.
#include "physics/bullet_world.h"
#include "platform/engine.h"

namespace bl {

using physics::BulletWorld;
using physics::from_bt;
using physics::to_bt;

BL_REFLECT(Rigidbody) {
  b.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angular_drag", &Rigidbody::angular_drag)
      .field("use_gravity", &Rigidbody::use_gravity)
      .field("is_kinematic", &Rigidbody::is_kinematic)
      .field("detect_collisions", &Rigidbody::detect_collisions)
      .field("interpolation", &Rigidbody::interpolation)
      .field("solver_iterations", &Rigidbody::solver_iterations)
      .field("solver_velocity_iterations", &Rigidbody::solver_velocity_iterations)
      .property("is_sleeping", &Rigidbody::is_sleeping)
      .op("Sleep", &Rigidbody::sleep)
      .op("WakeUp", &Rigidbody::wake_up);
}

// Goes through the setter, so a change made by reflection also reaches the world.
BL_REFLECT(Collider) { b.property("is_trigger", &Collider::is_trigger, &Collider::set_trigger); }

BL_REFLECT(BoxCollider) { b.base(Collider::static_class_info()); }

Rigidbody::~Rigidbody() {
  // Must be set before detach, which reads it to clear the body pointer of vehicles on this body;
  // a plain disable leaves that pointer alone.
  destroying = true;
  if (world) world->detach(*this);
}

void Rigidbody::on_enable() {
  if (world) return;
  world = &engine().physics();
  world->attach(*this);
}

void Rigidbody::on_disable() {
  // Detach copies a built body's velocities into pending and clears world, so the getters still
  // answer while disabled and on_enable can attach again.
  if (world) world->detach(*this);
}

// Until the body is built this gives the velocity asked for, or zero if none was.
Vec3 Rigidbody::velocity() const {
  if (auto* b = BulletWorld::bullet_body(*this)) return from_bt(b->getLinearVelocity());
  return pending.velocity.value_or(Vec3(0, 0, 0));
}

void Rigidbody::set_velocity(Vec3 v) {
  if (auto* b = BulletWorld::bullet_body_to_stir(*this)) {
    b->setLinearVelocity(to_bt(v));
    // Setting zero does not wake a sleeping body.
    if (v != Vec3(0, 0, 0)) b->activate(true);
  } else {
    pending.velocity = v;
    asked |= AskedVelocity;
  }
}

Vec3 Rigidbody::angular_velocity() const {
  if (auto* b = BulletWorld::bullet_body(*this)) return from_bt(b->getAngularVelocity());
  return pending.angular_velocity.value_or(Vec3(0, 0, 0));
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  if (auto* b = BulletWorld::bullet_body_to_stir(*this)) {
    b->setAngularVelocity(to_bt(w));
    if (w != Vec3(0, 0, 0)) b->activate(true);
  } else {
    pending.angular_velocity = w;
    asked |= AskedVelocity;
  }
}

// Waits in pending even when the body exists. Calls add up: two of (0, 10, 0) leave (0, 20, 0).
void Rigidbody::add_force(Vec3 f) {
  pending.force += f;
  asked |= AskedForce;
}
// The last target wins, unlike forces. Position and rotation have separate flags, so either can be
// asked for alone.
void Rigidbody::move_position(Vec3 p) {
  move_to = p;
  asked |= AskedMovePosition;
}
void Rigidbody::move_rotation(Quat q) {
  turn_to = q;
  asked |= AskedMoveRotation;
}

void Rigidbody::sleep() {
  if (auto* b = BulletWorld::bullet_body(*this)) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet ignores this for a body whose deactivation or simulation is disabled, and is_sleeping
    // then stays false.
    b->setActivationState(ISLAND_SLEEPING);
  }
  // Also at the next step, after any teleport made before it (a teleport wakes the body).
  pending.sleep = 1;
  asked |= AskedSleep;
}

void Rigidbody::wake_up() {
  if (auto* b = BulletWorld::bullet_body(*this)) b->activate(true);
  // Replaces a sleep still pending, so the later of the two calls decides.
  pending.sleep = -1;
  asked |= AskedSleep;
}

bool Rigidbody::is_sleeping() const {
  // A built body answers with its present state, whatever request is still pending.
  if (auto* b = BulletWorld::bullet_body(*this)) return b->getActivationState() == ISLAND_SLEEPING;
  return pending.sleep == 1;
}

Collider::~Collider() {
  // Detach clears world, so a collider disabled earlier is not detached twice.
  if (world) world->detach(*this);
}

void Collider::on_enable() {
  if (world) return;
  world = &engine().physics();
  world->attach(*this);
}

void Collider::on_disable() {
  if (world) world->detach(*this);
}

void Collider::set_trigger(bool trigger) {
  // An unchanged value stops here, since a real change can make the world sync its whole
  // structure.
  if (trigger == is_trigger_) return;
  // Stored before reshaped, because the world compares the new value with the one it built.
  is_trigger_ = trigger;
  reshaped();
}

void Collider::set_center(Vec3 center) {
  center_ = center;
  reshaped();
}

void BoxCollider::set_size(Vec3 size) {
  size_ = size;
  reshaped();
}

void Collider::reshaped() {
  // Outside a world the setters only store their values.
  if (world) world->changed(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
  // Starts at the collider's own object, so the nearest Rigidbody up the parents wins.
  for (GameObject* o = &object(); o; o = o->parent())
    if (auto* rb = o->get_component<Rigidbody>()) return rb;
  return nullptr;
}

}  // namespace bl
