#include "packages/traffic/traffic_manager.h"

#include <algorithm>
#include <limits>

#include "packages/traffic/car_lamps.h"
#include "packages/traffic/car_sounds.h"
#include "packages/traffic/car_models.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace bl::traffic {
namespace {

constexpr int recycle_budget = 8;  // vehicles looked at per step
constexpr float signal_height = 3.2f;
constexpr float ground_clearance = 0.2f;  // metres between the road and a car's body

constexpr float parking_clearance = 6.0f;  // m of free space kept round a parked car

// xorshift32: cheap, and the same sequence for the same seed.
std::uint32_t next_pick(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

const CarModel& model_of(std::uint32_t pick) { return car_models()[pick % car_models().size()]; }

Color light_colour(Light light) {
  switch (light) {
    case Light::green: return {0.1f, 0.9f, 0.2f, 1.0f};
    case Light::amber: return {1.0f, 0.65f, 0.05f, 1.0f};
    case Light::red: return {0.95f, 0.08f, 0.05f, 1.0f};
    default: return {0.15f, 0.15f, 0.15f, 1.0f};
  }
}

}  // namespace

TrafficCar::~TrafficCar() {
  if (manager_) manager_->forget(*this);
}

float TrafficCar::speed() const {
  return manager_ && manager_->sim() ? manager_->sim()->speed(index_) : 0.0f;
}

bool TrafficCar::in_junction() const {
  TrafficSim* sim = manager_ ? manager_->sim() : nullptr;
  return sim && index_ >= 0 && index_ < sim->count() && sim->network().lane(sim->lane(index_)).is_connector();
}

TrafficLamps TrafficCar::lamps() const {
  TrafficSim* sim = manager_ ? manager_->sim() : nullptr;
  if (!sim || index_ < 0 || index_ >= sim->count()) return {};
  return {sim->indicator(index_), sim->braking(index_)};
}

BL_REFLECT(TrafficCar) { b.property("speed", &TrafficCar::speed); }

TrafficSignalHead::~TrafficSignalHead() {
  if (manager_) manager_->forget(*this);
}

BL_REFLECT(TrafficSignalHead) { b.property("lane", &TrafficSignalHead::lane); }

ParkedCar::~ParkedCar() {
  if (manager_) manager_->forget(*this);
}

BL_REFLECT(ParkedCar) { (void)b; }

TrafficWatch::~TrafficWatch() {
  if (manager_) manager_->forget(*this);
}

BL_REFLECT(TrafficWatch) { (void)b; }

TrafficManager::TrafficManager(Engine& engine, std::uint32_t seed)
    : engine_(engine), seed_(seed), pick_((seed * 2654435761u) ^ 0x2545F491u) {
  if (pick_ == 0) pick_ = 0x2545F491u;
}

TrafficManager::~TrafficManager() {
  for (TrafficCar* c : cars_) c->manager_ = nullptr;
  for (ParkedCar* c : parked_) c->manager_ = nullptr;
  for (TrafficWatch* w : watches_) w->manager_ = nullptr;
  for (TrafficSignalHead* h : heads_) h->manager_ = nullptr;
}

namespace {
struct PreparedLanes final : PreparedTrafficMap {
  explicit PreparedLanes(LaneNetwork lanes) : lanes(std::make_unique<LaneNetwork>(std::move(lanes))) {}
  std::unique_ptr<LaneNetwork> lanes;
};
}  // namespace

void TrafficManager::load_map(int index, TrafficMap map) {
  store_map(index, std::make_unique<LaneNetwork>(LaneNetwork::build(map)));
}

std::unique_ptr<PreparedTrafficMap> TrafficManager::prepare_map(const TrafficMap& map) const {
  return std::make_unique<PreparedLanes>(LaneNetwork::build(map));
}

void TrafficManager::load_prepared_map(int index, std::unique_ptr<PreparedTrafficMap> map) {
  auto* prepared = dynamic_cast<PreparedLanes*>(map.get());
  if (!prepared || !prepared->lanes) {
    engine_.log().line("A traffic map prepared elsewhere cannot be loaded: map " + std::to_string(index) + " is left as it was");
    return;
  }
  store_map(index, std::move(prepared->lanes));
}

void TrafficManager::store_map(int index, std::unique_ptr<LaneNetwork> lanes) {
  if (index == active_) {
    clear_vehicles();
    sim_.reset();
  }
  maps_[index] = std::move(lanes);
  if (index == active_) sim_ = std::make_unique<TrafficSim>(*maps_[index], seed_);
}

bool TrafficManager::set_active_map(int index) {
  auto it = maps_.find(index);
  if (it == maps_.end()) return false;
  clear_vehicles();
  active_ = index;
  sim_ = std::make_unique<TrafficSim>(*it->second, seed_ + static_cast<std::uint32_t>(index));
  sim_->reserve(settings_.max_vehicles);
  return true;
}

void TrafficManager::clear_vehicles() {
  for (TrafficCar* c : cars_) {
    c->manager_ = nullptr;
    if (!c->object().destroyed()) c->object().scene().destroy(c->object());
  }
  cars_.clear();
  for (ParkedCar* c : parked_) {
    c->manager_ = nullptr;
    if (!c->object().destroyed()) c->object().scene().destroy(c->object());
  }
  parked_.clear();
  for (TrafficSignalHead* h : heads_) {
    h->manager_ = nullptr;
    if (!h->object().destroyed()) h->object().scene().destroy(h->object());
  }
  heads_.clear();
  signals_up_ = false;
  while (sim_ && sim_->count() > 0) sim_->remove(sim_->count() - 1);
  while (sim_ && !sim_->parked().empty()) sim_->unpark(static_cast<int>(sim_->parked().size()) - 1);
}

void TrafficManager::add_monitored_transform(GameObject& object) {
  for (TrafficWatch* w : watches_)
    if (&w->object() == &object) return;
  auto& w = object.add_component<TrafficWatch>();
  w.manager_ = this;
  watches_.push_back(&w);
}

void TrafficManager::forget(TrafficWatch& watch) { std::erase(watches_, &watch); }

void TrafficManager::forget(TrafficSignalHead& head) {
  std::erase(heads_, &head);
  if (heads_.empty()) signals_up_ = false;  // gone with their scene: the next one gets its own
}

TrafficLamps TrafficManager::lamps_of(const GameObject& vehicle) const {
  const auto* car = vehicle.get_component<TrafficCar>();
  return car && car->manager_ == this ? car->lamps() : TrafficLamps{};
}

// A post with a lamp at the kerbside corner of every approach to a junction with lights.
void TrafficManager::put_up_signals() {
  const LaneNetwork& net = sim_->network();
  Scene& scene = engine_.scenes().current();
  for (int l = 0; l < net.lane_count(); ++l) {
    const Lane& lane = net.lane(l);
    if (lane.signal_group < 0 || net.beside(l, -1) >= 0) continue;  // kerbside lanes only
    Vec3 end = net.points(l).back();
    int seg = 0;
    Vec3 dir;
    net.point_at(l, lane.length, seg, dir);
    Vec3 right(dir.z, 0.0f, -dir.x);
    GameObject& post = scene.create("TrafficSignal");
    post.set_pose(end + right * (0.5f * lane.width + 1.0f), look_rotation(-dir));
    auto& pole = post.add_component<MeshRenderer>();
    pole.mesh = "box";
    pole.size = Vec3(0.15f, signal_height, 0.15f);
    pole.offset = Vec3(0.0f, 0.5f * signal_height, 0.0f);
    pole.color = {0.2f, 0.2f, 0.22f, 1.0f};
    GameObject& lamp = scene.create("TrafficSignalLamp");
    lamp.set_parent(&post);
    lamp.set_local_position(Vec3(0.0f, signal_height, 0.0f));
    auto& glow = lamp.add_component<MeshRenderer>();
    glow.mesh = "box";
    glow.size = Vec3(0.45f, 0.9f, 0.3f);
    auto& head = post.add_component<TrafficSignalHead>();
    head.manager_ = this;
    head.lamp_ = &glow;
    head.lane_ = l;
    heads_.push_back(&head);
  }
  signals_up_ = true;
  signals_change_at_ = -std::numeric_limits<double>::infinity();
}

void TrafficManager::show_signals() {
  // The lights change every few seconds: the lamps are painted again only when one may have
  // (a little early, as the lights' clock is worked out in single precision).
  const double now = sim_->time();
  if (now < signals_change_at_) return;
  double next = std::numeric_limits<double>::infinity();
  for (TrafficSignalHead* h : heads_) {
    h->lamp_->color = light_colour(sim_->light(h->lane_));
    next = std::min(next, now + static_cast<double>(sim_->light_lasts(h->lane_)));
  }
  signals_change_at_ = next - (0.1 + 1e-6 * now);
}

// Takes a car out of its list by index, as `remove` takes it out of the lane system: the last
// one takes its index.
template <class Car, class Remove>
void TrafficManager::forget_car(std::vector<Car*>& list, Car& car, Remove remove) {
  int i = car.index_;
  if (i < 0 || i >= static_cast<int>(list.size()) || list[i] != &car) return;
  int moved = remove(i);
  list[i] = list.back();
  list.pop_back();
  if (moved >= 0) list[moved]->index_ = moved;
}

void TrafficManager::forget(TrafficCar& car) {
  if (sim_) forget_car(cars_, car, [&](int i) { return sim_->remove(i); });
}

void TrafficManager::forget(ParkedCar& car) {
  if (sim_) forget_car(parked_, car, [&](int i) { return sim_->unpark(i); });
}

void TrafficManager::gather_monitors() {
  monitors_.clear();
  for (TrafficWatch* w : watches_) {
    GameObject& o = w->object();
    if (o.destroyed() || !o.showing()) continue;
    Monitor m;
    m.position = o.position();
    m.forward = forward_of(o.rotation());
    if (auto* box = o.get_component_in_children<BoxCollider>()) {
      Vec3 s = box->size() * o.lossy_scale();
      m.half_length = std::max(0.5f * s.z, 0.5f);
      m.half_width = std::max(0.5f * s.x, 0.5f);
      m.position = box->object().position() + box->object().rotation() * (box->center() * box->object().lossy_scale());
    }
    monitors_.push_back(m);
  }
}

GameObject& TrafficManager::create_car(const char* name, Vec3 position, Vec3 direction, std::uint32_t pick) {
  const CarModel& model = model_of(pick);
  Scene& scene = engine_.scenes().current();
  GameObject& o = scene.create(name);
  o.set_tag("traffic");
  if (int layer = layer_from_name("Traffic"); layer >= 0) o.set_layer(layer);
  o.set_pose(position, look_rotation(direction));
  auto& body = o.add_component<Rigidbody>();
  body.is_kinematic = true;
  body.use_gravity = false;
  // The body stands clear of the road by its ground clearance, so its bounds never meet the
  // ground's: the broadphase then pairs a car only with what is near it, not each car with
  // the ground on every step.
  auto& box = o.add_component<BoxCollider>();
  box.set_size(model.size - Vec3(0.0f, ground_clearance, 0.0f));
  box.set_center(Vec3(0.0f, ground_clearance + 0.5f * box.size().y, 0.0f));
  auto& mesh = o.add_component<MeshRenderer>();
  mesh.mesh = model.mesh;
  mesh.size = model.size;
  mesh.offset = Vec3(0.0f, 0.5f * model.size.y, 0.0f);
  mesh.color = car_colours()[(pick >> 8) % car_colours().size()];
  return o;
}

bool TrafficManager::spawn_random_vehicle(int forced_road, int forced_lane) {
  if (!sim_ || sim_->count() >= settings_.max_vehicles) return false;
  // A shape and a paint, the same for the same run.
  const std::uint32_t pick = next_pick(pick_);
  const CarModel& model = model_of(pick);
  gather_monitors();
  int i = sim_->spawn(forced_road, forced_lane, 0.5f * model.size.z, monitors_,
                      settings_.spawn_min_distance, settings_.spawn_max_distance, 0.5f * model.size.x);
  if (i < 0) return false;

  GameObject& o = create_car("TrafficCar", sim_->position(i), sim_->direction(i), pick);
  auto& car = o.add_component<TrafficCar>();
  car.manager_ = this;
  car.body_ = o.get_component<Rigidbody>();
  car.index_ = i;
  car.lamps_ = &o.add_component<CarLamps>();
  car.sounds_ = &o.add_component<CarSounds>();
  cars_.push_back(&car);
  sim_->take_teleported(i);
  return true;
}

bool TrafficManager::spot_taken(const KerbSpot& spot, float half_length) const {
  const Vec2 at = ground(spot.position);
  auto near = [&](Vec3 p, float other_half_length) {
    return glm::length(ground(p) - at) < half_length + other_half_length + parking_clearance;
  };
  for (const Monitor& m : monitors_)
    if (near(m.position, m.half_length)) return true;
  for (const Monitor& m : sim_->parked())
    if (near(m.position, m.half_length)) return true;
  for (int i = 0; i < sim_->count(); ++i)
    if (near(sim_->position(i), sim_->half_length(i))) return true;
  return false;
}

int TrafficManager::park_vehicles(const TrafficParking& parking) {
  if (!sim_ || parking.cars <= 0) return 0;
  // A random stream of its own, from the run's seed and the map, so the moving traffic draws
  // exactly what it would without parked cars.
  std::uint32_t stream = (seed_ + static_cast<std::uint32_t>(active_)) * 0x9E3779B1u ^ 0x6C8E9CF5u;
  if (stream == 0) stream = 0x6C8E9CF5u;
  float longest = 0.0f;
  for (const CarModel& m : car_models()) longest = std::max(longest, 0.5f * m.size.z);
  std::vector<KerbSpot> spots = kerb_spots(sim_->network(), parking, longest);
  for (std::size_t k = spots.size(); k > 1; --k) std::swap(spots[k - 1], spots[next_pick(stream) % k]);
  gather_monitors();
  // One car a road at most, so the few there are spread over the city.
  std::vector<int> roads;
  int parked = 0;
  for (const KerbSpot& spot : spots) {
    if (parked >= parking.cars) break;
    const int road = sim_->network().lane(spot.lane).road;
    if (std::find(roads.begin(), roads.end(), road) != roads.end()) continue;
    const std::uint32_t pick = next_pick(stream);
    const CarModel& model = model_of(pick);
    if (spot_taken(spot, 0.5f * model.size.z)) continue;
    GameObject& o = create_car("ParkedCar", spot.position, spot.direction, pick);
    auto& car = o.add_component<ParkedCar>();
    car.manager_ = this;
    car.index_ = sim_->park({spot.position, spot.direction, 0.5f * model.size.z, 0.5f * model.size.x});
    parked_.push_back(&car);
    roads.push_back(road);
    ++parked;
  }
  return parked;
}

void TrafficManager::write_poses() {
  ++steps_;
  const float near2 = settings_.physics_near_distance * settings_.physics_near_distance;
  for (int i = 0; i < sim_->count(); ++i) {
    TrafficCar* car = cars_[i];
    Vec3 p = sim_->position(i), dir = sim_->direction(i);
    bool teleported = sim_->take_teleported(i);
    // A standing body stays where it is, and the physics world takes it as standing.
    if (!teleported && p == car->body_at_ && dir == car->body_heading_) continue;
    // Far from every monitored object a vehicle's body moves on every fourth step only (a
    // quarter of them each step): nothing there can touch it, and that spares the physics
    // world most of its broadphase work in dense traffic.
    if (!teleported && ((static_cast<std::uint32_t>(i) + steps_) & 3u) != 0u) {
      bool near = monitors_.empty();
      for (const Monitor& m : monitors_) {
        Vec3 d = p - m.position;
        near = near || d.x * d.x + d.z * d.z < near2;
      }
      if (!near) continue;
    }
    // Most vehicles keep their heading from one step to the next.
    if (dir != car->body_heading_) car->body_rotation_ = look_rotation(dir);
    const Quat q = car->body_rotation_;
    if (teleported) {
      car->object().set_pose(p, q);  // a jump, not a sweep through whatever lies between
    } else {
      car->body_->move_position(p);
      car->body_->move_rotation(q);
    }
    car->body_at_ = p;
    car->body_heading_ = dir;
  }
}

void TrafficManager::before_physics_step(double dt) {
  if (!sim_ || sim_->count() == 0) return;
  gather_monitors();
  sim_->recycle(monitors_, settings_.recycle_distance, settings_.spawn_min_distance,
                settings_.spawn_max_distance, recycle_budget);
  sim_->set_far_distance(settings_.far_distance);
  sim_->step(static_cast<float>(dt), monitors_);
  write_poses();
  if (!signals_up_) put_up_signals();
  show_signals();
}

// The cars' lamps and sounds from the lane system's rows, in one pass after the frame's update,
// rather than each car's own components looking their car up every frame.
void TrafficManager::after_update() {
  if (!sim_) return;
  BlinkClock blink(engine_.clock().time());
  const float dt = engine_.clock().delta_time();
  const TrafficSim& sim = *sim_;
  for (int i = 0; i < sim.count(); ++i) {
    TrafficCar& car = *cars_[static_cast<std::size_t>(i)];
    if (car.object().destroyed() || !car.object().showing()) continue;
    if (car.lamps_ && car.lamps_->enabled()) car.lamps_->show({sim.indicator(i), sim.braking(i)}, blink);
    if (car.sounds_ && car.sounds_->enabled()) car.sounds_->hear(sim.speed(i), dt);
  }
}

}  // namespace bl::traffic
