#include "frontend/water_flow_orbit_camera.h"

#include <gtest/gtest.h>

#include "engine/input_feed.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "support/test_app.h"

namespace bl {
namespace {

// Input a test sets before each frame: touches, the held mouse button, the wheel.
struct SetInput final : FrontEnd {
  std::vector<Touch> touches;
  bool mouse_held = false;
  Vec2 mouse{0, 0};
  float wheel = 0.0f;
  void read_input(Input& in) override {
    InputFeed feed(in);
    feed.touches() = touches;
    feed.mouse_button(0, mouse_held);
    feed.set_mouse(mouse);
    feed.add_wheel(wheel);
  }
  void draw() override {}
};

Touch moving(Vec2 delta) {
  Touch t;
  t.delta = delta;
  return t;
}

struct Rig {
  test::TestApp app{[](Scene& s) {
    GameObject& target = s.create("Bus");
    target.set_position(Vec3(0, 0, 0));
    GameObject& cam = s.create("mainCamera");
    cam.set_position(Vec3(0, 2, -20));
    cam.add_component<Camera>().field_of_view = 60.0f;
    cam.add_component<WaterFlowOrbitCamera>().target_look_at = &target;
  }};
  SetInput* input = nullptr;
  Rig() {
    auto fe = std::make_unique<SetInput>();
    input = fe.get();
    app->set_front_end(std::move(fe));
  }
  WaterFlowOrbitCamera& orbit() { return *WaterFlowOrbitCamera::instance.get(); }
  float fov() { return app.scene().find("mainCamera")->get_component<Camera>()->field_of_view; }
  Vec3 cam_pos() { return app.scene().find("mainCamera")->position(); }
};

TEST(OrbitCamera, StartTakesTheDistanceAndWidensTheZoomLimit) {
  Rig r;
  r.app.frames(1);
  EXPECT_NEAR(r.orbit().distance, std::sqrt(404.0f), 0.05f);
  EXPECT_NEAR(r.orbit().distance_max, std::sqrt(404.0f), 1e-4);
  EXPECT_FLOAT_EQ(r.orbit().mouse_x, 0.0f);
  // The vertical angle is held at its lower limit.
  EXPECT_FLOAT_EQ(r.orbit().mouse_y, 15.0f);
}

TEST(OrbitCamera, FieldOfViewEasesInWhileDraggingAndOutAfter) {
  Rig r;
  r.input->touches = {moving(Vec2(4, 0))};
  r.app.frames(1);
  EXPECT_NEAR(r.fov(), 60.0f + (50.0f - 60.0f) / 60.0f, 1e-4);
  r.app.frames(120);
  const float dragged = r.fov();
  EXPECT_LT(dragged, 52.0f);
  EXPECT_GE(dragged, 50.0f);

  // A finger resting without moving leaves the field of view where it is.
  r.input->touches = {moving(Vec2(0, 0))};
  r.app.frames(30);
  EXPECT_FLOAT_EQ(r.fov(), dragged);

  // Released (and with two fingers alike) it eases back toward 70.
  r.input->touches = {};
  r.app.frames(60);
  const float released = r.fov();
  EXPECT_GT(released, dragged + 5.0f);
  r.input->touches = {moving(Vec2(1, 0)), moving(Vec2(1, 0))};
  r.app.frames(600);
  EXPECT_NEAR(r.fov(), 70.0f, 0.01f);
}

TEST(OrbitCamera, DragClampsAWideFieldOfViewFirst) {
  Rig r;
  r.app.frames(1);
  r.app.scene().find("mainCamera")->get_component<Camera>()->field_of_view = 90.0f;
  r.input->touches = {moving(Vec2(4, 0))};
  r.app.frames(1);
  EXPECT_NEAR(r.fov(), 70.0f - 20.0f / 60.0f, 1e-4);
}

TEST(OrbitCamera, DragTurnsAndTheCameraSettlesOnTheOrbitLookingAtTheBus) {
  Rig r;
  r.app.frames(1);
  r.input->touches = {moving(Vec2(10, -50))};
  r.app.frames(5);
  // Five frames of 10 px right and 50 px up, at sensitivity 10 x 0.02.
  EXPECT_NEAR(r.orbit().mouse_x, 10.0f, 1e-3);
  EXPECT_NEAR(r.orbit().mouse_y, 15.0f + 50.0f, 1e-3);
  r.input->touches = {};
  r.app.frames(240);
  const Vec3 expected = euler_deg(Vec3(65.0f, 10.0f, 0.0f)) * Vec3(0, 0, -r.orbit().distance);
  EXPECT_NEAR(glm::length(r.cam_pos() - expected), 0.0f, 0.01f);
  const Vec3 facing = forward_of(r.app.scene().find("mainCamera")->rotation());
  EXPECT_GT(glm::dot(facing, glm::normalize(-expected)), 0.999f);
  // Dragging further up stops at the upper limit.
  r.input->touches = {moving(Vec2(0, -500))};
  r.app.frames(1);
  EXPECT_FLOAT_EQ(r.orbit().mouse_y, 70.0f);
}

TEST(OrbitCamera, WheelZoomsWithinLimitsAndTheDistanceFollowsSmoothly) {
  Rig r;
  r.app.frames(1);
  const float start = r.orbit().distance;
  r.input->wheel = 1.0f;
  r.app.frames(1);
  EXPECT_NEAR(r.orbit().desired_distance, start - 5.0f, 1e-3);
  // The distance moves toward it without jumping there.
  EXPECT_GT(r.orbit().distance, start - 5.0f);
  r.input->wheel = 0.005f;  // inside the dead zone: no change
  r.app.frames(60);
  EXPECT_NEAR(r.orbit().distance, start - 5.0f, 0.01f);
  r.input->wheel = 10.0f;
  r.app.frames(1);
  EXPECT_FLOAT_EQ(r.orbit().desired_distance, 5.0f);
  r.input->wheel = -10.0f;
  r.app.frames(1);
  EXPECT_FLOAT_EQ(r.orbit().desired_distance, r.orbit().distance_max);
}

TEST(OrbitCamera, HeldMouseButtonDragsLikeAFinger) {
  Rig r;
  r.app.frames(1);
  r.input->mouse_held = true;
  r.input->mouse = Vec2(20, 0);
  r.app.frames(1);
  EXPECT_NEAR(r.orbit().mouse_x, 20.0f * 10.0f * 0.02f, 1e-4);
  r.app.frames(1);  // held without moving: no further turn
  EXPECT_NEAR(r.orbit().mouse_x, 4.0f, 1e-4);
}

TEST(OrbitCamera, SwitchedOffItLeavesTheCameraAlone) {
  Rig r;
  r.app.frames(1);
  r.orbit().set_enabled(false);
  const Vec3 before = r.cam_pos();
  r.input->touches = {moving(Vec2(30, 30))};
  r.app.frames(30);
  EXPECT_EQ(r.cam_pos(), before);
  // Only the first frame, with no finger down, eased the field of view.
  EXPECT_FLOAT_EQ(r.fov(), 60.0f + 10.0f / 60.0f);
}

}  // namespace
}  // namespace bl
