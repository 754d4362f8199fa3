#pragma once
// The city: junctions and roads with their lanes (which become the traffic's road network),
// blocks with buildings and trees, the bus depot where free drive starts, and named kerbside
// places that mission levels start and stop at. assets/levels/README.md describes the format.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/traffic.h"

namespace bl {

class GameObject;
class Log;
class Scene;

struct WorldPose {
  Vec3 position{0, 0, 0};
  float yaw = 0.0f;  // degrees about y; 0 faces +z
};

struct WorldBuilding {
  Vec2 position{0, 0};  // centre on the ground (x, z)
  Vec3 size{10, 10, 10};
  float yaw = 0.0f;
  Color color{0.75f, 0.72f, 0.68f, 1.0f};
};

struct WorldBlock {
  std::string id;
  std::string kind = "buildings";  // "buildings", "park" or "depot"
  Vec2 min{0, 0}, max{0, 0};
  std::vector<WorldBuilding> buildings;
  std::vector<Vec2> trees;
};

struct WorldPlace {
  std::string name;
  WorldPose pose;
  int road = -1;  // the road it lies on
};

struct WorldFile {
  std::string name;
  Vec2 ground_min{0, 0}, ground_max{0, 0};
  std::vector<std::string> junction_ids, road_ids, road_names;
  TrafficMap roads;  // junctions and roads as the traffic system takes them
  std::vector<WorldBlock> blocks;
  WorldPose depot;
  std::vector<WorldPlace> places;

  const WorldPlace* place(std::string_view name) const;
};

// Parses a world document; a bad one gives one log line naming the file, the JSON pointer and
// the reason, and no world.
std::optional<WorldFile> parse_world(std::string_view text, std::string_view source, Log& log);
std::optional<WorldFile> load_world_file(const std::filesystem::path& path, Log& log);
// The city that ships with the game.
std::filesystem::path default_world_path();

// Builds the city's static objects (ground, road surfaces, buildings, trees, the depot) under
// a new top-level object "World". Buildings, trees and the ground carry static box colliders.
GameObject& build_world(Scene& scene, const WorldFile& world);
// The same in parts, for a scene built in small steps: the ground and the roads, then the
// blocks from `first` up to `last`, then the depot, in that order.
struct WorldParts {
  GameObject* root;    // "World"
  GameObject* blocks;  // its "Blocks"
};
WorldParts build_world_ground(Scene& scene, const WorldFile& world);
void build_world_blocks(Scene& scene, const WorldParts& parts, const WorldFile& world, std::size_t first,
                        std::size_t last);
void build_world_depot(Scene& scene, const WorldParts& parts, const WorldFile& world);
// The ground alone, where there is no city to build.
void build_plain_ground(Scene& scene);
// Gives the city's roads to the traffic system as map 0 (an empty map when there is no city).
void give_city_roads(TrafficSystem& traffic, const WorldFile* world, std::unique_ptr<PreparedTrafficMap> roads);

// Sets a scene in the city: builds the world from `file` and gives its roads to the traffic
// system as map 0. A missing or bad file is logged; the scene then gets a plain ground (so
// nothing falls) and traffic an empty map 0 (so requests are declined), and no world returns.
std::optional<WorldFile> build_city(Scene& scene, TrafficSystem& traffic, Log& log,
                                    const std::filesystem::path& file = default_world_path());
// The same from a world read ahead (null when it was missing or bad) and its roads' lanes.
void build_city(Scene& scene, TrafficSystem& traffic, const WorldFile* world,
                std::unique_ptr<PreparedTrafficMap> roads);

}  // namespace bl
