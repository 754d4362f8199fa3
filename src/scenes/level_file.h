#pragma once
// Mission levels: where the bus starts, the mission environment (an object tree of zones,
// gates, obstacles, props, passengers and markers, in the child order the mission relies on)
// and the autopilot route a headless run drives. assets/levels/README.md describes the format.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/value.h"

namespace bl {

class Component;
class GameObject;
class Log;

enum class LevelObjectKind { Group, Marker, Zone, Gate, Obstacle, Prop, Passenger };

struct LevelMesh {
  std::string shape = "box";
  Vec3 size{1, 1, 1};
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  Vec3 offset{0, 0, 0};  // from the object's point, in its own axes
};

struct LevelComponent {
  std::string class_name;
  std::vector<std::pair<std::string, Value>> fields;
  std::string pointer;  // where it stands in the file, for messages while building
};

struct LevelObject {
  std::string name;
  LevelObjectKind kind = LevelObjectKind::Group;
  std::string tag;           // empty: the kind's default
  Vec3 position{0, 0, 0};    // relative to the parent
  Vec3 rotation{0, 0, 0};    // Euler degrees
  bool active = true;
  Vec3 size{1, 1, 1};        // box of zones, gates, obstacles and props
  float mass = 50.0f;        // props
  std::optional<LevelMesh> mesh;
  std::vector<LevelComponent> components;
  std::vector<LevelObject> children;
};

struct AutopilotPoint {
  Vec3 position{0, 0, 0};
  float speed = 30.0f;  // km/h to drive toward this point
  bool stop = false;    // stand still here until the stop's work is done
  float wait = 0.0f;    // seconds to stand (with stop)
};

struct LevelFile {
  std::string source;
  int level = 0;
  Vec3 start_position{0, 0, 0};
  float start_yaw = 0.0f;
  std::vector<AutopilotPoint> autopilot;
  LevelObject environment;
};

// Where a level's bus starts.
struct LevelStart {
  Vec3 position{0, 0, 0};
  float yaw = 0.0f;
};

std::optional<LevelFile> parse_level(std::string_view text, std::string_view source, Log& log);
std::optional<LevelFile> load_level_file(const std::filesystem::path& path, Log& log);
// A level's start, read from the file only as far as its "start": the levels not played in a
// drive need no more. A file whose start cannot be read that way is read whole, which logs
// what is wrong with it; anything wrong further on is found when the level is played.
std::optional<LevelStart> load_level_start(const std::filesystem::path& path, Log& log);
// assets/levels/level_NN.json for a level number.
std::filesystem::path level_path(int level);

// Makes a component by class name on an object, or returns null for a class it does not know.
using ComponentFactory = std::function<Component*(GameObject& object, std::string_view class_name)>;

// Builds the environment's children and components under `root` (usually the object of a
// template made by level_template). An unknown component class or field gives one log line
// and is skipped; the rest of the level is built.
void build_level_objects(GameObject& root, const LevelFile& level, const ComponentFactory& factory,
                         Log& log);
// A template that builds the level's environment, named like the environment's root object.
Template level_template(LevelFile level, ComponentFactory factory, Log& log);

}  // namespace bl
