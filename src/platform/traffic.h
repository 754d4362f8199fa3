#pragma once
// Lane traffic: vehicles that follow the lanes of the roads, keep their distance, take turns at
// junctions (by traffic lights at the larger ones), stop for the bus and for vehicles in their
// path and find a way round what does not move. Traffic lives around the monitored
// objects: vehicles that fall far behind are moved to free spots nearer to them.
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace bl {

class GameObject;

// A road network as the world data describes it. Roads run from one junction to another along
// a centreline; traffic keeps to the right, so a road's forward lanes lie right of the line
// when looking from `from` to `to`.
struct TrafficJunction {
  Vec3 position{0, 0, 0};
};

struct TrafficRoad {
  std::string name;
  int from = -1;               // junction index at the first point, -1 for an open end
  int to = -1;                 // junction index at the last point
  std::vector<Vec3> points;    // centreline, at least two points
  int lanes_forward = 1;       // lanes running from `from` to `to`
  int lanes_backward = 1;      // lanes running back
  float lane_width = 3.5f;
  float speed_limit = 13.9f;   // m/s
};

struct TrafficMap {
  std::vector<TrafficJunction> junctions;
  std::vector<TrafficRoad> roads;
};

struct TrafficSettings {
  int max_vehicles = 64;
  // New and recycled vehicles appear between these distances of a monitored object, out of
  // the driver's close view; vehicles beyond `recycle_distance` of every one are moved nearer.
  float spawn_min_distance = 40.0f;
  float spawn_max_distance = 220.0f;
  float recycle_distance = 280.0f;
  // Within this distance of a monitored object vehicle bodies follow every physics step;
  // farther out, every fourth.
  float physics_near_distance = 150.0f;
  // Beyond this distance of every monitored object a vehicle is a few pixels at most and out of
  // every reach: it is driven on one physics step in four, over the four steps' time. Beyond
  // `recycle_distance`, so traffic kept round the monitored objects is driven on every step.
  float far_distance = 400.0f;
};

// A road network with its lanes worked out, ready to be stored (TrafficSystem::prepare_map).
class PreparedTrafficMap {
 public:
  virtual ~PreparedTrafficMap() = default;
};

// Cars parked at the kerb for a drive, and where none may stand. A parked car stands in the
// kerbside lane of a road with a lane beside it (so traffic can pass), well back from the
// junctions at both ends of its lane.
struct TrafficParking {
  int cars = 0;
  std::vector<Vec3> keep_clear;  // the bus's start, the stops and targets of the level
  float clear_distance = 25.0f;  // m kept from each of those points
  std::vector<Vec3> route;       // the bus's way through the level, as a line of points
  float route_distance = 12.0f;  // m kept from that line: both kerbs of a road it runs along
};

// What a traffic vehicle's lamps show, for drawing them.
struct TrafficLamps {
  int indicator = 0;     // -1 left, 0 off, 1 right
  bool braking = false;  // braking or standing
};

class TrafficSystem {
 public:
  virtual ~TrafficSystem() = default;

  // Stores a road network under a map number (replacing one stored there before).
  virtual void load_map(int index, TrafficMap map) = 0;
  // The same in two halves, so the costly one can run ahead: prepare_map reads no traffic
  // state and is safe on any thread; load_prepared_map stores its result as load_map would.
  virtual std::unique_ptr<PreparedTrafficMap> prepare_map(const TrafficMap& map) const = 0;
  virtual void load_prepared_map(int index, std::unique_ptr<PreparedTrafficMap> map) = 0;
  // Makes a stored map the one vehicles drive on; its old vehicles go. False for an unknown map.
  virtual bool set_active_map(int index) = 0;
  virtual int active_map() const = 0;
  // Traffic lives around this object and stops for it; it is forgotten when the object goes.
  virtual void add_monitored_transform(GameObject& object) = 0;
  // Puts one random vehicle on the active map, on a forced road and lane of that road (-1 for
  // any; lanes count the forward ones first, kerbside first). Declines (false) when there is
  // no free spot or the vehicle limit is reached.
  virtual bool spawn_random_vehicle(int forced_road, int forced_lane) = 0;
  virtual int total_vehicles() const = 0;
  // Parks up to `parking.cars` standing cars (lamps off) on free kerbside spots of the active
  // map, chosen the same way for the same seed without changing the moving traffic's choices.
  // Traffic stops for them and goes round them; they stay until the map changes. Returns how
  // many stand. They are not counted in total_vehicles.
  virtual int park_vehicles(const TrafficParking& parking) = 0;
  // The lamps of a traffic vehicle's object (all off for any other object).
  virtual TrafficLamps lamps_of(const GameObject& vehicle) const = 0;
  virtual TrafficSettings& settings() = 0;
};

// Requests random vehicles (any road, any lane) until there are `target`, giving up after
// `max_requests` requests, since the system declines when it finds no free spot. Returns the
// number of vehicles.
inline int seed_traffic(TrafficSystem& traffic, int target, int max_requests) {
  for (int n = 0; n < max_requests && traffic.total_vehicles() < target; ++n)
    traffic.spawn_random_vehicle(-1, -1);
  return traffic.total_vehicles();
}

}  // namespace bl
