// Building the city and a level's environment into a running scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/app.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "scenes/level_file.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace bl {
namespace {

// A small component for the factories below to hand out, so that level building can be checked
// without the game's own classes. Its default pace of 1 shows when a field was left unset.
struct Walker : Component {
  BL_COMPONENT(Walker)
  float pace = 1.0f;
};
// Level files set fields by name through this table; a name that is not listed here is reported as
// "no such field of Walker".
BL_REFLECT(Walker) { b.field("pace", &Walker::pace); }

TEST(WorldBuild, CityHasSolidGroundAndBuildings) {
  test::TestApp app;
  auto world = load_world_file(default_world_path(), app->log());
  ASSERT_TRUE(world);
  GameObject& root = build_world(app.scene(), *world);
  app.frames(1);
  ASSERT_NE(root.find_descendant("Depot"), nullptr);
  EXPECT_LT(glm::distance(root.find_descendant("Depot")->position(), world->depot.position), 1e-3f);

  PhysicsWorld& physics = app->physics();
  // The ray starts 20 above the ground and reaches 50 down, so it meets a surface at y = 0 with
  // room to spare.
  auto ground = physics.raycast(Vec3(300, 20, 238), Vec3(0, -1, 0), 50.0f);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->point.y, 0.0f, 0.01f);
  // Along a street nothing stands in the road; from a street into a block a building does.
  EXPECT_FALSE(physics.raycast(Vec3(130, 1, 238.25f), Vec3(1, 0, 0), 100.0f));
  // Runs from x = 121 to at most x = 241; the layer check below makes sure that what it meets is a
  // building and not some other collider.
  auto wall = physics.raycast(Vec3(121, 1, 300), Vec3(1, 0, 0), 120.0f);
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->collider->object().layer(), layer_from_name("Buildings"));
}

// A failed city build returns false and logs its reason, yet the scene still gets ground to stand
// on and the traffic a map 0 that can be made active but takes no vehicles.
TEST(WorldBuild, ACityFileThatWillNotLoadLeavesGroundAndQuietTraffic) {
  test::TempDir dir;
  std::filesystem::path bad = dir.path() / "city.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before build_city reads it.
  std::ofstream(bad) << R"({"format": 1, "ground": 7})";
  test::TestApp app;
  EXPECT_FALSE(build_city(app.scene(), app->traffic(), app->log(), bad));
  EXPECT_EQ(app->log().lines().back(), "world file " + bad.string() + ": /ground: expected an object, found number");
  app.frames(1);
  EXPECT_TRUE(app->physics().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10.0f));
  ASSERT_TRUE(app->traffic().set_active_map(0));
  EXPECT_EQ(seed_traffic(app->traffic(), 50, 200), 0);

  // Builds the default city into the same scene and traffic after the failure: the same request
  // for 50 vehicles that gave 0 above now places all 50, so the failed attempt does not block a
  // later one.
  EXPECT_TRUE(build_city(app.scene(), app->traffic(), app->log()));
  ASSERT_TRUE(app->traffic().set_active_map(0));
  EXPECT_EQ(seed_traffic(app->traffic(), 50, 200), 50);
}

TEST(LevelBuild, ZonesObstaclesAndPropsKeepTheirOrderTagsAndComponents) {
  test::TestApp app;
  auto level = load_level_file(asset_dir() / "levels/example_passenger_run.json", app->log());
  ASSERT_TRUE(level);
  // Two class names from the file map to one test component. Returning null is how a factory says
  // it does not know a class, which the builder turns into a log line.
  ComponentFactory factory = [](GameObject& o, std::string_view cls) -> Component* {
    if (cls == "Moving" || cls == "Moving1") return &o.add_component<Walker>();
    return nullptr;
  };
  // Marks where the log stands after loading, so that only lines written from here on are searched
  // below.
  std::size_t before = app->log().line_count();
  Template t = level_template(*level, factory, app->log());
  EXPECT_EQ(t.name, "Mission3");
  GameObject& env = app.scene().instantiate(t, Vec3(0), identity_rotation());
  app.frames(1);

  // The checks below address children by position, so the build must keep the file's order and
  // must also keep inactive children in their places.
  ASSERT_EQ(env.child_count(), 8u);
  EXPECT_FALSE(env.child(0)->active_self());
  EXPECT_FALSE(env.child(4)->active_self());
  for (auto [index, tag] : {std::pair{1, "park"}, {4, "finish"}}) {
    GameObject* zone = env.child(index);
    EXPECT_EQ(zone->tag(), tag);
    auto* box = zone->get_component<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->is_trigger());
    // Zones are bare triggers with no body attached, unlike the crate and the walker further down,
    // which both carry a Rigidbody.
    EXPECT_EQ(box->attached_rigidbody(), nullptr);
  }
  EXPECT_EQ(env.child(1)->get_component<BoxCollider>()->size(), Vec3(3.5f, 3, 16));
  EXPECT_NEAR(forward_of(env.child(1)->rotation()).x, 1.0f, 1e-4f);  // yaw 90: along the street

  GameObject* cone = env.find_descendant("Cone1");
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->tag(), "hits");
  EXPECT_FALSE(cone->get_component<BoxCollider>()->is_trigger());
  EXPECT_EQ(cone->get_component<MeshRenderer>()->mesh, "cone");

  GameObject* crate = env.find_descendant("Crate");
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate->get_component<Rigidbody>(), nullptr);
  EXPECT_FLOAT_EQ(crate->get_component<Rigidbody>()->mass, 40.0f);

  // This walker sits under child 0, which starts inactive; its components must be built all the
  // same.
  GameObject* walker = env.child(0)->child(0);
  EXPECT_EQ(walker->tag(), "move");
  EXPECT_NE(walker->get_component<Walker>(), nullptr);
  EXPECT_TRUE(walker->get_component<Rigidbody>()->is_kinematic);

  // Classes the game does not know (yet) are logged and left out; the rest is built.
  auto lines = app->log().lines();
  std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
  // The paths count from the environment's root: the second line is about the first child of child
  // 7. Each is looked up on its own, so further lines in the log do not fail the test.
  std::vector<std::string> want{
      "level file " + level->source + ": /environment/children/7/components/0/class: unknown component class \"UnfreezeManager\"",
      "level file " + level->source + ": /environment/children/7/children/0/components/0/class: unknown component class \"UnfreezeOnCollision\"",
  };
  for (const auto& w : want) EXPECT_NE(std::find(added.begin(), added.end(), w), added.end()) << w;
}

// A bad field costs only itself: the first Walker still gets its pace of 2.5 beside two unknown
// names, and the second, given a text for a number, keeps the default of 1.
TEST(LevelBuild, FieldsAreSetOrReported) {
  test::TestApp app;
  auto level = parse_level(R"({"format": 1, "level": 5, "start": {"position": [0, 0, 0]},
    "environment": {"name": "M", "children": [{"name": "W", "components": [
      {"class": "Walker", "fields": {"pace": 2.5, "stride": 1, "enabled_flag": true}},
      {"class": "Walker", "fields": {"pace": "fast"}}]}]}})",
                           "m.json", app->log());
  ASSERT_TRUE(level);
  ComponentFactory factory = [](GameObject& o, std::string_view cls) -> Component* {
    return cls == "Walker" ? &o.add_component<Walker>() : nullptr;
  };
  std::size_t before = app->log().line_count();
  GameObject& root = app.scene().create("M");
  // Builds the environment's children straight under an existing object, without a template, so
  // "W" becomes child 0 of the root made here.
  build_level_objects(root, *level, factory, app->log());
  GameObject* w = root.child(0);
  ASSERT_NE(w, nullptr);
  std::vector<Walker*> walkers;
  w->get_components_in_children(walkers);
  ASSERT_EQ(walkers.size(), 2u);
  EXPECT_FLOAT_EQ(walkers[0]->pace, 2.5f);
  EXPECT_FLOAT_EQ(walkers[1]->pace, 1.0f);
  auto lines = app->log().lines();
  std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
  // The whole list is compared, so a field that was set must leave no line. Lines come in order of
  // field name, not of writing: enabled_flag precedes stride although the text has it last.
  EXPECT_EQ(added, (std::vector<std::string>{
                       "level file m.json: /environment/children/0/components/0/fields/enabled_flag: no such field of Walker",
                       "level file m.json: /environment/children/0/components/0/fields/stride: no such field of Walker",
                       "level file m.json: /environment/children/0/components/1/fields/pace: does not take this value"}));
}

}  // namespace
}  // namespace bl
