#pragma once
// The traffic manager: the lane system of the active map, its vehicles as scene objects of the
// current scene, and the objects traffic lives around. Vehicles move in the physics step, before
// the world steps, as kinematic bodies the bus can hit.
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "engine/subsystem.h"
#include "packages/traffic/kerb_parking.h"
#include "packages/traffic/lane_network.h"
#include "packages/traffic/traffic_sim.h"
#include "platform/object.h"
#include "platform/traffic.h"

namespace bl {

class Engine;
class MeshRenderer;
class Rigidbody;

namespace traffic {

class TrafficManager;
class CarLamps;
class CarSounds;

// On each traffic vehicle: ties the scene object to its place in the lane system.
class TrafficCar final : public Component {
  BL_COMPONENT(TrafficCar)
 public:
  ~TrafficCar() override;
  float speed() const;  // m/s along its lane
  bool in_junction() const;  // on a path across a junction, between the lanes it links
  TrafficLamps lamps() const;

 private:
  friend class TrafficManager;
  TrafficManager* manager_ = nullptr;
  Rigidbody* body_ = nullptr;
  CarLamps* lamps_ = nullptr;
  CarSounds* sounds_ = nullptr;
  int index_ = -1;
  // The position, heading and rotation its body was last given: a car that stands asks nothing
  // of it, and one that keeps its heading keeps the rotation worked out for it.
  Vec3 body_at_{std::numeric_limits<float>::quiet_NaN()}, body_heading_{std::numeric_limits<float>::quiet_NaN()};
  Quat body_rotation_{1, 0, 0, 0};
};

// On each signal head of a junction with lights: the head shows the light of one approach.
class TrafficSignalHead : public Component {
  BL_COMPONENT(TrafficSignalHead)
 public:
  ~TrafficSignalHead() override;
  int lane() const { return lane_; }

 private:
  friend class TrafficManager;
  TrafficManager* manager_ = nullptr;
  MeshRenderer* lamp_ = nullptr;
  int lane_ = -1;  // the kerbside lane of the approach
};

// On each parked car: ties the scene object to its box in the lane system.
class ParkedCar : public Component {
  BL_COMPONENT(ParkedCar)
 public:
  ~ParkedCar() override;

 private:
  friend class TrafficManager;
  TrafficManager* manager_ = nullptr;
  int index_ = -1;
};

// On each monitored object, so the manager forgets it when it goes.
class TrafficWatch : public Component {
  BL_COMPONENT(TrafficWatch)
 public:
  ~TrafficWatch() override;

 private:
  friend class TrafficManager;
  TrafficManager* manager_ = nullptr;
};

class TrafficManager final : public TrafficSystem, public EngineSubsystem {
 public:
  TrafficManager(Engine& engine, std::uint32_t seed);
  ~TrafficManager() override;

  void load_map(int index, TrafficMap map) override;
  std::unique_ptr<PreparedTrafficMap> prepare_map(const TrafficMap& map) const override;
  void load_prepared_map(int index, std::unique_ptr<PreparedTrafficMap> map) override;
  bool set_active_map(int index) override;
  int active_map() const override { return active_; }
  void add_monitored_transform(GameObject& object) override;
  bool spawn_random_vehicle(int forced_road, int forced_lane) override;
  int total_vehicles() const override { return sim_ ? sim_->count() : 0; }
  int park_vehicles(const TrafficParking& parking) override;
  TrafficLamps lamps_of(const GameObject& vehicle) const override;
  TrafficSettings& settings() override { return settings_; }

  void before_physics_step(double dt) override;
  void after_update() override;

  // For tests and benchmarks.
  TrafficSim* sim() { return sim_.get(); }
  const std::vector<TrafficCar*>& cars() const { return cars_; }
  const std::vector<ParkedCar*>& parked_cars() const { return parked_; }
  const std::vector<TrafficSignalHead*>& signal_heads() const { return heads_; }

 private:
  friend class TrafficCar;
  friend class TrafficWatch;
  friend class TrafficSignalHead;
  friend class ParkedCar;
  template <class Car, class Remove>
  static void forget_car(std::vector<Car*>& list, Car& car, Remove remove);
  void forget(TrafficCar& car);
  void forget(ParkedCar& car);
  void forget(TrafficWatch& watch);
  void forget(TrafficSignalHead& head);
  void put_up_signals();
  void show_signals();
  void clear_vehicles();
  // A car's scene object with its kinematic body, box and paint, the model and colour chosen by
  // `pick`.
  GameObject& create_car(const char* name, Vec3 position, Vec3 direction, std::uint32_t pick);
  bool spot_taken(const KerbSpot& spot, float half_length) const;
  void store_map(int index, std::unique_ptr<LaneNetwork> lanes);
  void gather_monitors();
  void write_poses();

  Engine& engine_;
  std::uint32_t seed_;
  std::uint32_t pick_ = 0x2545F491u;
  std::uint32_t steps_ = 0;
  TrafficSettings settings_;
  std::map<int, std::unique_ptr<LaneNetwork>> maps_;
  int active_ = -1;
  std::unique_ptr<TrafficSim> sim_;
  std::vector<TrafficCar*> cars_;  // by vehicle index
  std::vector<ParkedCar*> parked_;  // by parked index
  std::vector<TrafficWatch*> watches_;
  std::vector<TrafficSignalHead*> heads_;
  bool signals_up_ = false;
  double signals_change_at_ = 0.0;  // sim time from which a lamp may have to change
  std::vector<Monitor> monitors_;
};

}  // namespace traffic
}  // namespace bl
