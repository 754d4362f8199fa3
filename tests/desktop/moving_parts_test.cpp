// The bus's moving parts as drawn: wheels that turn at speed, brake lights that light red, doors
// that open for boarding.
#include <glm/gtc/matrix_transform.hpp>

#include "desktop/desktop_fixture.h"
#include "driving/bus_templates.h"
#include "engine/log.h"
#include "packages/vehicle/vehicle_parts.h"
#include "physics/bullet_world.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/vehicle.h"
#include "render/draw_list.h"
#include "render/model_loader.h"
#include "vehicle/bus_rig.h"

namespace bl::test {
namespace {

// The shape of a model as the renderer would give it, part i drawn with mesh index i.
ModelShape shape_of(const Model& m) {
  ModelShape s;
  for (const ModelNode& n : m.nodes) s.parts.push_back({static_cast<int>(s.parts.size()), n.name, n.pivot});
  return s;
}

int part_index(const ModelShape& s, std::string_view name) {
  for (std::size_t i = 0; i < s.parts.size(); ++i)
    if (s.parts[i].name == name) return static_cast<int>(i);
  return -1;
}

// A flat ground and a main camera at `at` looking at `target`: the stage of the pixel tests.
Camera& ground_and_camera(Scene& s, Vec3 at, Vec3 target) {
  GameObject& ground = s.create("Ground");
  ground.set_position(Vec3(0, -0.5f, 0));
  ground.add_component<BoxCollider>().set_size(Vec3(400, 1, 400));
  GameObject& cam = s.create("Main Camera");
  cam.set_position(at);
  Camera& camera = cam.add_component<Camera>();
  camera.look_at(target);
  return camera;
}

// The drawn colour of a world point in a 1280 x 720 frame.
std::uint32_t pixel_of(const Picture& p, const Camera& camera, Vec3 world) {
  CameraView view = camera_view(camera, 1280.0f / 720.0f);
  Vec4 clip = view.projection * view.view * Vec4(world, 1.0f);
  Vec3 ndc = Vec3(clip) / clip.w;
  return p.rgb_at(static_cast<int>((ndc.x * 0.5f + 0.5f) * 1280), static_cast<int>((0.5f - ndc.y * 0.5f) * 720));
}

// A rear wheel's drawn matrix changes from one frame to the next at speed, and the wheel keeps
// its place: it turns about its own axle.
TEST(MovingParts, AWheelsNodeTurnsAboutItsAxleBetweenTwoFramesAtSpeed) {
  EngineLog log({.to_stderr = false, .keep_in_memory = true, .file = {}});
  const ModelShape shape = shape_of(load_model(asset_dir() / "models" / "bus0.glb", log));
  const int wheel = part_index(shape, "wheel_rl");
  ASSERT_GE(wheel, 0);
  BusRig rig;
  rig.start_engine();
  rig.speed_up_to(30);
  rig.drive(1, 0, 0);
  GameObject& cam = rig.app.scene().create("Camera");
  auto& camera = cam.add_component<Camera>();
  cam.set_position(rig.bus->position() + Vec3(-10, 2, 0));
  camera.look_at(rig.bus->position());
  const MeshLookup lookup = [&](std::string_view) { return &shape; };
  auto wheel_matrix = [&] {
    DrawList list;
    std::vector<MeshRenderer*> meshes;
    rig.bus->get_components_in_children<MeshRenderer>(meshes);
    collect_draws(meshes, camera, camera_view(camera, 16.0f / 9.0f), lookup, list);
    EXPECT_EQ(list.batches().at(static_cast<std::size_t>(wheel)).opaque.size(), 1u);
    return Mat4(glm::inverse(rig.bus->world_matrix()) * list.batches()[static_cast<std::size_t>(wheel)].opaque[0].model);
  };
  Mat4 a = wheel_matrix();
  rig.app.frames(1);
  Mat4 b = wheel_matrix();
  // The axle (the matrix's x column and its translation) stays; the rim turns.
  EXPECT_NEAR(glm::distance(Vec3(a[3]), Vec3(b[3])), 0.0f, 0.02f);
  float turned = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(Vec3(a[1])), glm::normalize(Vec3(b[1]))), -1.0f, 1.0f)));
  const float expected = glm::degrees(rig.v->speed_kmh() / 3.6f / 0.5f / 60.0f);
  EXPECT_NEAR(turned, expected, expected * 0.2f);
  EXPECT_GT(turned, 5.0f);
}

// Rear view of a standing bus: its brake lights are dark red until the player brakes, then
// bright red; the reverse and indicator lamps follow their own states.
TEST_F(DesktopTest, BrakeLightsAreRedWhileBraking) {
  VehicleController* v = nullptr;
  Camera* camera = nullptr;
  start([&](Scene& s) {
    camera = &ground_and_camera(s, Vec3(0, 1.2f, -14), Vec3(0, 1.0f, 0));
    Template t{"Bus", [](GameObject& root) { equip_bus(root); }};
    v = s.instantiate(t, Vec3(0, 0, 0), identity_rotation()).get_component<VehicleController>();
  });
  frames(30);
  // Where the left brake lamp is: 1 m left of the middle, 0.97 m up, on the back of a 12 m bus.
  auto lamp_pixel = [&](const Picture& p) { return pixel_of(p, *camera, Vec3(-1.0f, 0.97f, -6.0f)); };
  const std::uint32_t off = lamp_pixel(frame());
  InputFeed(app().input()).set_drive({0, 0, 1});
  frames(2);
  const std::uint32_t on = lamp_pixel(frame());
  EXPECT_TRUE(reddish(on)) << std::hex << on;
  EXPECT_GT(int(on >> 16), int(off >> 16) + 80) << std::hex << off << " -> " << on;
  InputFeed(app().input()).set_drive({0, 0, 0});
  frames(2);
  EXPECT_LT(int(lamp_pixel(frame()) >> 16), int(on >> 16) - 80);
}

// The city bus seen from its kerb side: while passengers board, its middle door's leaf stands
// slid back over the yellow side behind the doorway; after boarding it is shut again and the
// side shows yellow.
TEST_F(DesktopTest, DoorsAreOpenDuringBoardingAndClosedAfter) {
  GameObject* bus = nullptr;
  Camera* camera = nullptr;
  start([&](Scene& s) {
    camera = &ground_and_camera(s, Vec3(9, 1.2f, 0), Vec3(0, 1.2f, 0));
    bus = &s.instantiate(bus_templates()[0], Vec3(0), identity_rotation());
  });
  frames(10);
  // 0.7 m behind the door's middle (0.6 m ahead of the middle of an 11 m bus), below the windows.
  auto behind_door = [&](const Picture& p) {
    return pixel_of(p, *camera, Vec3(bus->world_matrix() * Vec4(1.3f, 0.85f, -0.1f, 1.0f)));
  };
  auto yellow = [](std::uint32_t c) { return int(c >> 16) > 120 && int((c >> 8) & 0xFF) > 90 && int(c & 0xFF) < 80; };
  const std::uint32_t shut = behind_door(frame());
  EXPECT_TRUE(yellow(shut)) << std::hex << shut;
  bus->child(2)->show();  // boarding
  frames(60);
  const std::uint32_t open = behind_door(frame());
  EXPECT_FALSE(yellow(open)) << std::hex << open;
  EXPECT_LT(int(open >> 16), int(shut >> 16) / 2) << std::hex << open;
  bus->child(2)->hide();
  frames(60);
  const std::uint32_t after = behind_door(frame());
  EXPECT_TRUE(yellow(after)) << std::hex << after;
}

}  // namespace
}  // namespace bl::test
