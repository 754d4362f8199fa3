// The bus as a Bullet raycast vehicle: engine with a governor at top speed, brakes as a
// deceleration, speed-sensitive steering, air drag and rolling resistance, and rest detection
// that lets the chassis sleep so a standing bus reads exactly 0 km/h.
#include <algorithm>
#include <cmath>

#include "packages/vehicle/bus_layout.h"
#include "platform/physics.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl {

namespace {
constexpr float kmh = 3.6f;
constexpr float rest_speed = 0.3f;    // m/s and rad/s below which the bus may come to rest
constexpr float rest_seconds = 0.3f;  // that long, with no throttle, and it sleeps
constexpr float rolling_deceleration = 0.12f;  // m/s2
constexpr float drag_area = 4.9f;              // drag coefficient x frontal area, m2
constexpr float air_density = 1.2f;
constexpr float deg = 3.14159265f / 180.0f;
}  // namespace

// The controller's links to its body, sound source and physics world, plus the last crash for
// telling repeats apart. The wheels are held weakly, so the destructor removes them only if they
// still exist. A link that locks also means awake has set the world pointer.
struct VehicleController::Impl {
  Rigidbody* rb = nullptr;
  AudioSource* source = nullptr;
  PhysicsWorld* world = nullptr;
  std::weak_ptr<RaycastWheels> link;
  const Collider* last_crash_other = nullptr;
  const Collider* last_crash_self = nullptr;
  std::int64_t last_crash_step = -1;
  ~Impl() {
    if (auto l = link.lock()) world->remove_vehicle(*l);
  }
};

BL_REFLECT(VehicleController) {
  b.field("body_length", &VehicleController::body_length)
      .field("eye_height", &VehicleController::eye_height)
      .field("top_speed_kmh", &VehicleController::top_speed_kmh)
      .field("reverse_speed_kmh", &VehicleController::reverse_speed_kmh)
      .field("engine_force", &VehicleController::engine_force)
      .field("brake_deceleration", &VehicleController::brake_deceleration)
      .field("max_steer_angle", &VehicleController::max_steer_angle)
      .field("engine_start_delay", &VehicleController::engine_start_delay)
      .field("min_collision_force", &VehicleController::min_collision_force)
      .field("indicators", &VehicleController::indicators)
      .property("engine_running", &VehicleController::engine_running)
      .property("speed_kmh", &VehicleController::speed_kmh)
      .property("steer_input", &VehicleController::steer_input)
      .property("throttle_input", &VehicleController::throttle_input)
      .property("brake_input", &VehicleController::brake_input)
      .property("crash_count", &VehicleController::crash_count)
      .op("start_engine", &VehicleController::start_engine)
      .op("kill_engine", &VehicleController::kill_engine)
      .op("reset_car", &VehicleController::reset_car)
      .op("engine_started", &VehicleController::engine_started);
}

VehicleController::VehicleController() : impl_(std::make_unique<Impl>()) {}
VehicleController::~VehicleController() = default;

// Fills in the sounds that were not assigned and registers the wheels. The axles are placed from
// body_length as it is now, so a later change does not move them. Without a rigid body the link
// stays empty and fixed_update stops after reading the inputs.
void VehicleController::awake() {
  Impl& m = *impl_;
  m.rb = object().get_component<Rigidbody>();
  m.source = object().get_component<AudioSource>();
  if (!m.source) m.source = &object().add_component<AudioSource>();
  Audio& audio = engine().audio();
  if (!crash_sound) crash_sound = audio.clip("crash_sound");
  if (!engine_start_sound) engine_start_sound = audio.clip("engine_start_sound");
  if (!engine_sound) engine_sound = audio.clip("engine_sound");
  m.world = &engine().physics();
  if (!m.rb) {
    engine().log().line("The vehicle controller on " + object().name() + " has no rigid body to drive");
    return;
  }
  m.link = m.world->add_vehicle(*m.rb, vehicle::bus_wheels(body_length), vehicle::bus_tuning());
}

// Contacts are forgotten without exit hooks. A zone the bus still touches comes back through
// on_trigger_stay, which runs the enter hooks again.
void VehicleController::on_enable() { zones_.clear(); }

void VehicleController::on_disable() {
  zones_.clear();
  if (impl_->source) impl_->source->stop();
}

// Deleting the old Impl takes the wheels out of the physics world. An empty one replaces it
// because the other methods use impl_ without testing it and rely on null pointers inside.
void VehicleController::on_destroy() { impl_.reset(new Impl); }

// Speed along the bus's own heading, negative in reverse; sideways sliding does not count. A
// sleeping body reads exactly 0.
float VehicleController::forward_speed_kmh() const {
  const Rigidbody* rb = impl_->rb;
  if (!rb || rb->is_sleeping()) return 0.0f;
  return glm::dot(rb->velocity(), forward_of(object().rotation())) * kmh;
}

float VehicleController::speed_kmh() const { return std::fabs(forward_speed_kmh()); }

// Stricter than speed_kmh() being near 0: it takes in sliding sideways and turning on the spot. A
// bus without a body counts as standing.
bool VehicleController::standing() const {
  const Rigidbody* rb = impl_->rb;
  if (!rb || rb->is_sleeping()) return true;
  constexpr float still_kmh = 0.3f, still_turn = 0.05f;  // rad/s
  return glm::length(rb->velocity()) * kmh < still_kmh && glm::length(rb->angular_velocity()) < still_turn;
}

// Only begins the start. The engine runs once engine_started is invoked after the delay, and until
// then starting_ makes further calls do nothing.
void VehicleController::start_engine() {
  if (engine_running_ || starting_) return;
  starting_ = true;
  if (impl_->source && engine_start_sound) impl_->source->play_one_shot(engine_start_sound);
  invoke("engine_started", engine_start_delay);
}

void VehicleController::engine_started() {
  // Ignores a call with no start pending, such as one made directly as an operation.
  if (!starting_) return;
  starting_ = false;
  engine_running_ = true;
  if (auto* s = impl_->source; s && engine_sound) {
    s->clip = engine_sound;
    s->loop = true;
    s->play();
  }
}

void VehicleController::kill_engine() {
  starting_ = false;
  // Without this, a start begun before the kill could finish a later start too early.
  cancel_invoke("engine_started");
  engine_running_ = false;
  throttle_ = 0.0f;
  if (impl_->source) impl_->source->stop();
}

// Moves nothing itself: the hooks do the resetting. The body is woken afterwards so that physics
// acts on it again.
void VehicleController::reset_car() {
  auto hooks = on_reset;
  for (auto& h : hooks)
    if (h) h();
  if (impl_->rb) impl_->rb->wake_up();
}

float VehicleController::wheel_angle_deg() const { return wheel_angle_ / deg; }

// Moves the steer toward the target by one limited step. Full lock takes 0.6 s at standstill and 2
// s from 70 km/h. At 35 km/h it takes 1.3 s, so a dt of 0.02 gives a step of about 0.015.
float VehicleController::progressive_steer(float current, float target, float speed_kmh, float dt) {
  const float seconds_to_lock = 0.6f + 1.4f * std::clamp(std::fabs(speed_kmh) / 70.0f, 0.0f, 1.0f);
  // Going back toward the middle is twice as fast. From 0.5 with a target of -1 the product is
  // negative, so the fast rate holds until the steer crosses 0.
  const bool returning = std::fabs(target) < std::fabs(current) || target * current < 0.0f;
  const float step = (returning ? 2.0f : 1.0f) * dt / seconds_to_lock;
  return current + std::clamp(target - current, -step, step);
}

// Merges keys and touch controls into the throttle, steer and brake used in this step. Throttle
// and steer are added and clamped, so opposite inputs cancel.
void VehicleController::read_inputs() {
  const DriveAxes& keys = engine().input().drive();
  throttle_ = std::clamp(keys.throttle + touch_.throttle, -1.0f, 1.0f);
  const float target = std::clamp(keys.steer + touch_.steer, -1.0f, 1.0f);
  // A stick or a script sets the steer directly; keys and buttons turn it step by step.
  const bool progressive = keys.steer != 0.0f   ? keys.progressive_steer
                           : touch_.steer != 0.0f ? touch_.progressive_steer
                                                  : keys.progressive_steer || touch_.progressive_steer;
  if (!progressive) {
    steer_ = target;
  } else {
    // The keys' own rate (the player's option) unless on-screen buttons are steering.
    const float speed = keys.steer == 0.0f && touch_.steer != 0.0f ? touch_.steer_speed : keys.steer_speed;
    const float kmh = impl_->rb ? std::fabs(glm::dot(impl_->rb->velocity(), forward_of(object().rotation()))) * 3.6f : 0.0f;
    // The rate scales the time step: a steer speed of 2 turns twice as fast.
    steer_ = progressive_steer(steer_, target, kmh, speed * engine().clock().fixed_delta_time());
  }
  // The stronger brake counts, not the sum, so two half presses stay at 0.5.
  brake_ = std::clamp(std::max(keys.brake, touch_.brake), 0.0f, 1.0f);
  // Steering and brakes go on working with the engine off.
  if (!engine_running_) throttle_ = 0.0f;
}

void VehicleController::fixed_update() {
  // Counted first, because the zone and crash methods compare their records with this number to
  // tell one step from the next.
  ++step_;
  // A zone that sent no stay in the last step is gone (hidden or destroyed without an exit).
  std::erase_if(zones_, [&](const ZoneContact& z) { return z.stayed_step < step_ - 1; });
  read_inputs();
  auto link = impl_->link.lock();
  Rigidbody* rb = impl_->rb;
  if (!link || !rb) return;
  const float dt = engine().clock().fixed_delta_time();
  const Vec3 v = rb->velocity();
  const float vf = glm::dot(v, forward_of(object().rotation()));
  const float top = top_speed_kmh / kmh, reverse_top = reverse_speed_kmh / kmh;

  float drive = 0.0f, brake = brake_;
  // Throttle against the motion brakes until the bus is within 0.5 m/s of standstill, then drives.
  // The force fades over the last 4 m/s below top speed: with a top of 20 m/s, 18 m/s leaves half.
  // Reverse has 60 % of the force and fades over its last 2 m/s.
  if (throttle_ > 0.0f) {
    if (vf < -0.5f) brake = std::max(brake, throttle_);
    else drive = throttle_ * engine_force * std::clamp((top - vf) / 4.0f, 0.0f, 1.0f);
  } else if (throttle_ < 0.0f) {
    if (vf > 0.5f) brake = std::max(brake, -throttle_);
    else drive = throttle_ * engine_force * 0.6f * std::clamp((reverse_top + vf) / 2.0f, 0.0f, 1.0f);
  }
  // Bullet ignores a wheel's brake while it has engine force: braking wins.
  if (brake > 0.0f) drive = 0.0f;
  const std::size_t wheels = link->wheel_count();
  const float mass = std::max(rb->mass, 1.0f);
  // Turns a deceleration into each wheel's impulse for one step. For 12000 kg, 0.02 s and 4 wheels
  // this is 60, so braking at 5 m/s2 puts 300 on each wheel, 1200 together, which takes 0.1 m/s
  // off the bus.
  const float per_wheel = mass * dt / static_cast<float>(wheels);
  const float brake_impulse = brake > 0.0f ? brake * brake_deceleration * per_wheel
                                           : (drive == 0.0f ? rolling_deceleration * per_wheel : 0.0f);
  // The steering limit moves evenly from max_steer_angle at rest to high_speed_steer_angle at top
  // speed. With 40 and 10 degrees, half speed allows 25.
  const float speed_share = std::clamp(std::fabs(vf) / std::max(top, 1.0f), 0.0f, 1.0f);
  const float max_angle = (max_steer_angle + (high_speed_steer_angle - max_steer_angle) * speed_share) * deg;
  const float target = steer_ * max_angle;
  const float turn = steer_speed * deg * dt;
  // A second limit after the one on the input: the wheels turn at most steer_speed degrees per
  // second, even when a stick jumps to full lock.
  wheel_angle_ += std::clamp(target - wheel_angle_, -turn, turn);
  // The rear wheels share the drive. When there are none the force is 0, which also avoids
  // dividing by zero.
  std::size_t driven = 0;
  for (std::size_t i = 0; i < wheels; ++i)
    if (!link->wheel(i).front) ++driven;
  for (std::size_t i = 0; i < wheels; ++i) {
    bool front = link->wheel(i).front;
    link->set_engine_force(i, front || driven == 0 ? 0.0f : drive / static_cast<float>(driven));
    link->set_brake(i, brake_impulse);
    link->set_steering(i, front ? wheel_angle_ : 0.0f);
  }
  const float speed = glm::length(v);
  // Drag grows with the square of the speed, since v already carries one factor of it: at 20 m/s
  // it is about 1176 N.
  if (speed > 0.01f) rb->add_force(-v * (speed * 0.5f * air_density * drag_area));

  // Rest: no throttle, barely moving for a moment, and the chassis sleeps (exactly 0 km/h);
  // throttle wakes it.
  if (throttle_ != 0.0f) {
    rest_time_ = 0.0f;
    // read_inputs zeroes the throttle while the engine is off, so only a running engine gets here.
    if (rb->is_sleeping()) rb->wake_up();
  } else if (!rb->is_sleeping() && speed < rest_speed && glm::length(rb->angular_velocity()) < rest_speed) {
    rest_time_ += dt;
    if (rest_time_ >= rest_seconds) {
      rb->sleep();
      rest_time_ = 0.0f;
    }
  } else {
    // The quiet time must be unbroken, so one faster step starts the count again.
    rest_time_ = 0.0f;
  }
}

void VehicleController::update() {
  // The engine note rises with the speed and revs up a little more under throttle.
  if (auto* s = impl_->source; s && engine_running_ && s->playing()) {
    const float speed = std::clamp(speed_kmh() / std::max(top_speed_kmh, 1.0f), 0.0f, 1.0f);
    // From 0.7 at standstill without throttle to 1.65 at top speed with full throttle.
    const float pitch = 0.7f + 0.8f * speed + 0.15f * std::abs(throttle_);
    if (std::abs(s->pitch() - pitch) > 0.005f) s->set_pitch(pitch);
  }
}

// ---- zones and crashes ----

void VehicleController::on_trigger_enter(Collider& other) {
  if (!other.is_trigger()) return;  // our own trigger touching something: not a zone
  for (auto& z : zones_)
    if (z.zone == &other) {
      // The bus has more than one collider and each can enter the same zone. Counting them lets
      // the hooks run once on the first entry and once on the last exit.
      ++z.touching;
      return;
    }
  // With step_ here, on_trigger_stay would take the first stay for a repeat and skip its hooks.
  zones_.push_back({&other, 1, step_ - 1});  // its first stay follows in this step
  auto hooks = on_zone_enter;
  for (auto& h : hooks)
    if (h) h(other);
}

void VehicleController::on_trigger_stay(Collider& other) {
  if (!other.is_trigger()) return;
  auto find_zone = [&] {
    return std::find_if(zones_.begin(), zones_.end(), [&](const ZoneContact& z) { return z.zone == &other; });
  };
  auto it = find_zone();
  if (it == zones_.end()) {  // touching since before the controller was on
    on_trigger_enter(other);
    // Searched again because adding a zone can move the vector's storage and leave the old
    // iterator invalid.
    it = find_zone();
  }
  if (it->stayed_step == step_) return;  // another of the bus's colliders already stayed
  it->stayed_step = step_;
  auto hooks = on_zone_stay;
  for (auto& h : hooks)
    if (h) h(other);
}

void VehicleController::on_trigger_exit(Collider& other) {
  if (!other.is_trigger()) return;
  auto it = std::find_if(zones_.begin(), zones_.end(), [&](const ZoneContact& z) { return z.zone == &other; });
  if (it == zones_.end()) return;
  // The bus is still inside while another of its colliders touches the zone.
  if (--it->touching > 0) return;
  zones_.erase(it);
  auto hooks = on_zone_exit;
  for (auto& h : hooks)
    if (h) h(other);
}

void VehicleController::on_collision_enter(const Collision& c) {
  // The threshold is compared with the relative speed of the impact, so min_collision_force acts
  // as a speed.
  if (c.contact_count <= 0 || c.relative_speed < min_collision_force) return;
  Impl& m = *impl_;
  // Two of the bus's colliders meeting the same thing in one step are one crash.
  if (m.last_crash_step == step_ && m.last_crash_other == c.collider && m.last_crash_self != c.this_collider)
    return;
  m.last_crash_step = step_;
  m.last_crash_other = c.collider;
  m.last_crash_self = c.this_collider;
  ++crashes_;
  if (m.source && crash_sound) m.source->play_one_shot(crash_sound);
  auto hooks = on_crash;
  for (auto& h : hooks)
    if (h) h(c);
}

// Prefers the object tagged "Player", then the root above it, in case the tag sits on a child, and
// only then searches the whole scene. Controllers that are inactive or disabled are passed over at
// each stage; null means none is left.
VehicleController* VehicleController::find(Scene& scene) {
  if (GameObject* tagged = scene.find_with_tag("Player")) {
    if (auto* v = tagged->get_component<VehicleController>(); v && v->active_and_enabled()) return v;
    if (auto* v = tagged->root().get_component<VehicleController>(); v && v->active_and_enabled()) return v;
  }
  for (GameObject* o : scene.objects())
    if (auto* v = o->get_component<VehicleController>(); v && v->active_and_enabled()) return v;
  return nullptr;
}

}  // namespace bl
