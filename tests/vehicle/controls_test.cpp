// Dashboard and on-screen buttons, the follow camera and the reset hook.
#include <gtest/gtest.h>

#include "bus_rig.h"
#include "platform/ui.h"

namespace bl::test {
namespace {

// Presses buttons through their Button component and checks what reaches the bus. Dashboard
// presses change the indicators at once and tell the hooks, while the on-screen driving buttons
// only show in the controller's inputs after an update and a physics step. The steering tests call
// the step function directly to time the wheel, and the last ones cover the follow camera and the
// reset hook.
void press(GameObject* o) { o->get_component<Button>()->press(); }

TEST(Dashboard, IndicatorButtonsToggleAndTellTheGame) {
  BusRig r;
  GameObject& hud = r.app.scene().create("GamePlay");
  BusDashboard& d = build_bus_dashboard(hud);
  std::vector<std::pair<BusDashboard::Which, IndicatorState>> told;
  d.on_indicator.push_back([&](BusDashboard::Which w, IndicatorState s) { told.emplace_back(w, s); });
  using W = BusDashboard::Which;
  using S = IndicatorState;
  struct Step {
    GameObject* button;
    S state;
  };
  // The order matters, as each press acts on the state left by the one before. A second press of
  // the same button switches off, a different button switches straight over, and Right pressed
  // during hazards leaves only Right.
  for (Step s : {Step{d.left_button, S::Left}, Step{d.left_button, S::Off}, Step{d.right_button, S::Right},
                 Step{d.left_button, S::Left}, Step{d.hazard_button, S::All}, Step{d.right_button, S::Right},
                 Step{d.hazard_button, S::All}, Step{d.hazard_button, S::Off}}) {
    press(s.button);
    EXPECT_EQ(r.v->indicators, s.state);
  }
  ASSERT_EQ(told.size(), 8u);
  EXPECT_EQ(told[0], std::make_pair(W::Left, S::Left));
  EXPECT_EQ(told[7], std::make_pair(W::Hazard, S::Off));
  EXPECT_EQ(hud.find_descendant("left_button"), d.left_button) << "named like the field";
}

TEST(MobileControls, SteeringModesSetTheOptionsAndAlwaysRunTheHooks) {
  BusRig r;
  GameObject& hud = r.app.scene().create("GamePlay");
  MobileControls& m = build_mobile_controls(hud);
  std::vector<int> told;
  m.on_steering_mode.push_back([&](int mode) { told.push_back(mode); });
  struct Case {
    int mode;
    bool tilt, wheel;
  };
  // Set beforehand so that mode 0 has to clear it, not just leave it alone.
  m.tilt_steering = true;
  // 7 and -1 are not modes: they keep the flags of the case before them (wheel after 2, tilt after
  // 1), yet the hooks still get the number as given.
  for (Case c : {Case{0, false, false}, Case{2, false, true}, Case{7, false, true}, Case{1, true, false},
                 Case{-1, true, false}}) {
    m.set_steering_mode(c.mode);
    EXPECT_EQ(m.tilt_steering, c.tilt) << c.mode;
    EXPECT_EQ(m.wheel_steering, c.wheel) << c.mode;
  }
  press(m.wheel_mode_button);
  EXPECT_EQ(m.steering_mode(), 2);
  EXPECT_EQ(told, (std::vector<int>{0, 2, 7, 1, -1, 2}));
}

TEST(MobileControls, ButtonsDriveTheBusWhileHeldOrBrieflyAfterAClick) {
  BusRig r;
  GameObject& hud = r.app.scene().create("GamePlay");
  MobileControls& m = build_mobile_controls(hud);
  r.start_engine();
  press(m.accelerate_button);
  r.app.frames(3);
  EXPECT_EQ(r.v->throttle_input(), 1.0f);
  r.seconds(0.5f);
  EXPECT_EQ(r.v->throttle_input(), 0.0f) << "the click's hold has run out";
  EXPECT_GT(r.v->speed_kmh(), 0.5f);

  Touch t;
  Rect right = m.steer_right_button->get_component<Button>()->rect;
  // Ten units in from the rectangle's corner, so the touch lands on the button.
  t.position = Vec2(right.x + 10, right.y + 10);
  InputFeed(r.app->input()).touches().push_back(t);
  // One update and one physics step are run by hand to see a single increment. At 0.6 s to full
  // lock, a 0.02 s step adds about 0.033, well below 0.1.
  m.update();
  r.v->fixed_update();
  EXPECT_GT(r.v->steer_input(), 0.0f);
  EXPECT_LT(r.v->steer_input(), 0.1f) << "a held steering button turns the wheel step by step";
  InputFeed(r.app->input()).set_mouse(t.position);  // held down with the mouse from here on
  InputFeed(r.app->input()).mouse_button(0, true);
  r.seconds(2.5f);
  EXPECT_EQ(r.v->steer_input(), 1.0f);
  // The mouse is still down on the button, so the wheel can only centre because the button stopped
  // counting as held.
  m.steer_right_button->get_component<Button>()->interactable = false;
  r.seconds(1.5f);
  EXPECT_EQ(r.v->steer_input(), 0.0f) << "a button that cannot be pressed holds nothing";
}

TEST(VehicleController, OnOffSteeringReachesFullLockSlowerAtSpeedAndCentresFaster) {
  struct Case {
    float from, to, kmh, seconds;
  };
  // The time to full lock grows from 0.6 s at a stand to 2 s at 70 km/h and no further; 35 km/h
  // lies halfway, at 1.3 s. Centring takes half as long as turning out, so -1 to 1 is 0.3 + 0.6 =
  // 0.9 s.
  const Case cases[] = {
      {0, 1, 0, 0.6f}, {0, -1, 35, 1.3f}, {0, 1, 70, 2.0f}, {0, 1, 120, 2.0f}, {1, 0, 0, 0.3f}, {-1, 1, 0, 0.9f},
  };
  for (const Case& c : cases) {
    float steer = c.from;
    int steps = 0;
    // The exact comparison needs the last step to land on the target without overshooting; the cap
    // of 1000 ends the loop if it never does.
    for (; steer != c.to && steps < 1000; ++steps)
      steer = VehicleController::progressive_steer(steer, c.to, c.kmh, 0.02f);
    EXPECT_NEAR(steps * 0.02f, c.seconds, 0.03f) << c.from << " to " << c.to << " at " << c.kmh;
  }
}

TEST(VehicleController, HeldKeysTurnTheWheelAtThePlayersSteeringSpeed) {
  for (float speed : {0.5f, 1.0f, 2.0f}) {
    BusRig r;
    DriveAxes keys;
    keys.steer = 1.0f;
    keys.progressive_steer = true;
    keys.steer_speed = speed;
    InputFeed(r.app->input()).set_drive(keys);
    int steps = 0;
    // Only the controller is stepped, so the bus stays at a stand and the 0.6 s base time applies:
    // speed 2 gives 0.3 s, or 15 steps, and speed 0.5 gives 1.2 s, or 60.
    for (; r.v->steer_input() < 1.0f && steps < 1000; ++steps) r.v->fixed_update();
    EXPECT_NEAR(steps * 0.02f, 0.6f / speed, 0.03f) << speed;
  }
}

TEST(FollowCamera, FollowsFromBehindUntilSwitchedOff) {
  BusRig r;
  GameObject& cam = r.app.scene().create("mainCamera");
  auto& follow = cam.add_component<FollowCamera>();
  r.app.frames(1);
  // One frame is enough because a new camera goes straight to its place; the bus faces +z, so
  // behind it means a smaller z.
  EXPECT_NEAR(cam.position().z, r.bus->position().z - follow.distance, 1e-3f);
  EXPECT_NEAR(cam.position().y, follow.height, 0.1f);
  follow.set_enabled(false);
  Vec3 held = cam.position();
  r.bus->set_position(Vec3(0, 0, 100));
  r.app.frames(30);
  EXPECT_EQ(cam.position(), held);
  follow.set_enabled(true);
  r.seconds(3);
  EXPECT_NEAR(cam.position().z, 100 - follow.distance, 0.5f);
  EXPECT_GT(forward_of(cam.rotation()).z, 0.9f) << "looks at the bus";
}

TEST(Bus, ResetCarRunsTheGamesHook) {
  BusRig r;
  int resets = 0;
  // The lift is done here in the hook; the test relies on reset_car to run it and nothing more.
  r.v->on_reset.push_back([&] {
    ++resets;
    r.bus->set_position(r.bus->position() + Vec3(0, 3, 0));
  });
  r.seconds(1);
  EXPECT_TRUE(r.v->call("reset_car"));
  EXPECT_EQ(resets, 1);
  // A tenth of a second of free fall is only about 5 cm, so the bus is still near 3 m.
  r.app.frames(6);
  EXPECT_GT(r.bus->position().y, 2.0f) << "lifted, and falling again";
  r.seconds(3);
  EXPECT_NEAR(r.bus->position().y, 0.0f, 0.05f);
}

}  // namespace
}  // namespace bl::test
