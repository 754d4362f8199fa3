#include "scenes/driving_scene.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driving/bus_templates.h"
#include "driving/drive_levels.h"
#include "driving/game_manager.h"
#include "driving/hud.h"
#include "frontend/options_screen.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/traffic.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "progress/keys.h"
#include "scenes/game_data.h"
#include "scenes/level_file.h"
#include "scenes/menu_widgets.h"
#include "scenes/mission_environment.h"
#include "scenes/options_panel.h"
#include "scenes/world_file.h"

namespace bl {

namespace {
constexpr int mission_levels = mission_level_count;
// Free drive has no time limit to speak of: its clock only paces the fuel.
constexpr int free_drive_seconds = 3600;


GameObject& start_point(Scene& scene, GameObject& parent, std::string name, Vec3 position, float yaw) {
  GameObject& p = scene.create(std::move(name), &parent);
  p.set_pose(position, euler_deg(0, yaw, 0));
  return p;
}

// What the drive is built from, read ahead: the city, its roads' lanes and every level's start
// point; the file of the level the player picks is read whole once the drive's settings are
// known (its environment, and a start point only a sound file gives).
struct DrivingSceneData {
  std::optional<WorldFile> world;
  std::unique_ptr<PreparedTrafficMap> roads;
  std::vector<std::optional<LevelStart>> starts;  // level 1 first
  std::optional<LevelFile> played;
};

// The mission level the settings ask for; 0 for free drive.
int mission_level(SettingsStore& store) {
  if (keys::level_mode.get(store) == 0) return 0;
  return std::max(drive_level(keys::levels.get(store), mission_levels), 0);
}

// A level's start comes from its level file; a level without one starts at a kerbside place of
// the city, so every level of the ladder has a bus.
void add_level_starts(Scene& scene, const DrivingSceneData& data, GameManager& gm) {
  GameObject& starts = scene.create("levels_position");
  const WorldFile* world = data.world ? &*data.world : nullptr;
  const int played = mission_level(scene.engine().store());
  for (int level = 1; level <= mission_levels; ++level) {
    const std::string name = "LevelStart" + std::to_string(level);
    std::optional<LevelStart> file = data.starts[static_cast<std::size_t>(level - 1)];
    if (level == played) {
      file.reset();
      if (data.played) file = LevelStart{data.played->start_position, data.played->start_yaw};
    }
    if (file) {
      gm.levels_position.push_back(&start_point(scene, starts, name, file->position, file->yaw));
    } else if (world && !world->places.empty()) {
      const auto& place = world->places[static_cast<std::size_t>(level * 13) % world->places.size()];
      gm.levels_position.push_back(&start_point(scene, starts, name, place.pose.position, place.pose.yaw));
    } else {
      gm.levels_position.push_back(&start_point(scene, starts, name, {0, 0, 0}, 0));
    }
  }
}

GameObject& add_camera(Scene& scene) {
  GameObject& holder = scene.create("mainCamera");
  holder.set_pose({0, 6, -14}, identity_rotation());
  holder.add_component<Camera>();
  holder.add_component<AudioSource>();
  holder.add_component<FollowCamera>();
  return holder;
}

void fill_game_manager(Scene& scene, GameManager& gm, const DrivingSceneData& data) {
  Audio& audio = scene.engine().audio();
  gm.source = &gm.object().add_component<AudioSource>();
  gm.button_sound = audio.clip("button_sound");
  gm.horn = audio.clip("horn");
  gm.beep = audio.clip("beep");
  gm.low_time_beep = audio.clip("low_time_beep");
  for (const Template& t : bus_templates()) gm.player_cars.push_back(&t);
  const WorldPose depot = data.world ? data.world->depot : WorldPose{};
  gm.position_to_create_player = &scene.create("position_to_create_player");
  gm.position_to_create_player->set_pose(depot.position, euler_deg(0, depot.yaw, 0));
  add_level_starts(scene, data, gm);
  for (int i = 0; i < mission_levels; ++i) {
    gm.finish_walk.push_back(&finish_walk_template());
    gm.mission_description_string.emplace_back(mission_descriptions[static_cast<std::size_t>(i)]);
  }
  gm.time_of_game_play = free_drive_seconds;
  gm.store_page_url = store_page_url;
}

// Missions build the level's environment now, hidden: the controller brings it to life when
// it sets up the mission.
void add_mission(Scene& scene, GameManager& gm, const DrivingSceneData& data) {
  const int level = mission_level(scene.engine().store());
  if (level < 1) return;
  // A level whose file is missing or damaged has no environment (its reading logged why).
  if (!data.played) return;
  if (GameObject* env = build_mission_environment(scene, level, *data.played)) {
    env->hide();
    gm.prepared_mission = env;
    for (const AutopilotPoint& p : data.played->autopilot) gm.level_route.push_back(p.position);
  }
}

// The scene in steps of well under a millisecond each (the city's blocks a few at a time), so
// a background load can build it ahead over several frames. Each step starts from what the
// ones before it made, and none uses up the data: a build thrown away is made again.
struct DrivingBuild {
  DrivingSceneData data;
  WorldParts world{};
  GameManager* gm = nullptr;
  GameObject* canvas = nullptr;
};

constexpr std::size_t blocks_per_step = 6;

void add_city_steps(PreparedScene& prepared, const std::shared_ptr<DrivingBuild>& b) {
  prepared.steps.emplace_back([b](Scene& scene) {
    if (b->data.world)
      b->world = build_world_ground(scene, *b->data.world);
    else
      build_plain_ground(scene);
  });
  const std::size_t blocks = b->data.world ? b->data.world->blocks.size() : 0;
  for (std::size_t first = 0; first < blocks; first += blocks_per_step)
    prepared.steps.emplace_back([b, first](Scene& scene) {
      build_world_blocks(scene, b->world, *b->data.world, first, first + blocks_per_step);
    });
  prepared.steps.emplace_back([b](Scene& scene) {
    if (b->data.world) build_world_depot(scene, b->world, *b->data.world);
    // The roads become the traffic's map only when the drive begins: the menu plays on till then.
    scene.when_current([b, &traffic = scene.engine().traffic()] {
      give_city_roads(traffic, b->data.world ? &*b->data.world : nullptr, std::move(b->data.roads));
    });
  });
}

void add_drive_steps(PreparedScene& prepared, const std::shared_ptr<DrivingBuild>& b) {
  prepared.steps.emplace_back([b](Scene& scene) {
    add_camera(scene);
    GameObject& manager = scene.create("GameManager");
    b->gm = &manager.add_component<GameManager>();
    // The played level's file, whole: a fault anywhere in it is reported as the drive is built.
    b->data.played.reset();
    if (const int level = mission_level(scene.engine().store()); level > 0)
      b->data.played = load_level_file(level_path(level), scene.engine().log());
    fill_game_manager(scene, *b->gm, b->data);
  });
  prepared.steps.emplace_back([b](Scene& scene) { add_mission(scene, *b->gm, b->data); });
  prepared.steps.emplace_back([b](Scene& scene) {
    b->canvas = &scene.create("Canvas");
    b->canvas->add_component<Canvas>();
    build_driving_hud(scene, *b->canvas, *b->gm);
    build_route_guide(scene, *b->gm, b->data.world ? &b->data.world->roads : nullptr);
  });
  prepared.steps.emplace_back([b](Scene& scene) {
    GameManager& gm = *b->gm;
    build_driving_panels(scene, *b->canvas, gm);
    dress_driving_hud(scene, gm);
    // The options screen, over every panel, opened by a button on the pause panel.
    OptionsScreen& options = build_options_panel(scene, *b->canvas);
    if (gm.pause_panel)
      MenuWidgets{scene}.button(*gm.pause_panel, "PauseOptionsButton", Rect{440, 506, 400, 44}, "Options", options,
                                "Open");
    add_drive_behaviours(scene, gm);
  });
}
}  // namespace

PreparedScene prepare_driving_scene(SceneSources& sources) {
  auto b = std::make_shared<DrivingBuild>();
  DrivingSceneData& data = b->data;
  data.world = load_world_file(default_world_path(), sources.log);
  if (data.world) data.roads = sources.traffic.prepare_map(data.world->roads);
  for (int level = 1; level <= mission_levels; ++level) {
    const std::filesystem::path file = level_path(level);
    std::error_code ec;
    data.starts.push_back(std::filesystem::exists(file, ec) ? load_level_start(file, sources.log) : std::nullopt);
  }
  load_driving_hud_images();
  PreparedScene prepared;
  add_city_steps(prepared, b);
  add_drive_steps(prepared, b);
  // Only the mission environment depends on the settings: free drive, or which level.
  prepared.settings_read = [](SettingsStore& store) { return std::to_string(mission_level(store)); };
  return prepared;
}

}  // namespace bl
