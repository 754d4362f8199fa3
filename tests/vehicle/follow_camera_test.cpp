// The follow camera among walls, while held, and from the driver's seat.
#include <gtest/gtest.h>

#include <algorithm>

#include "bus_rig.h"
#include "platform/camera.h"

namespace bl::test {
namespace {

// How far a point is outside a (yawed) box; 0 inside.
float outside_distance(Vec3 p, const GameObject& box, Vec3 size) {
  // The point is turned into the box's own frame, where each axis can be compared with half the
  // size. An axis within the box gives a negative number, clamped to 0. With a width of 2 and a
  // local x of 3, the distance along x is 3 - 1 = 2.
  Vec3 local = glm::inverse(box.rotation()) * (p - box.position());
  Vec3 d = glm::max(glm::abs(local) - size * 0.5f, Vec3(0));
  return glm::length(d);
}

// The base is built first, so app is ready when the member initialisers create the camera, and cam
// must stay declared before follow, which is added to it. The single frame puts the camera in its
// place behind the bus at the origin, which is why behind() can read -z directly.
struct CameraRig : BusRig {
  GameObject& cam = app.scene().create("mainCamera");
  FollowCamera& follow = cam.add_component<FollowCamera>();
  CameraRig() {
    cam.add_component<Camera>();
    FollowCamera::chosen_view = FollowCamera::View::Behind;
    app.frames(1);
  }
  // The chosen view is static and outlives the rig; without putting it back, the next test's
  // camera would start in the view left here.
  ~CameraRig() { FollowCamera::chosen_view = FollowCamera::View::Behind; }
  // The camera's distance behind the bus along the ground.
  float behind() const { return -cam.position().z; }
};

TEST(FollowCamera, NeverEntersAWallBehindTheBus) {
  // Where a wall blocks the view, max_behind is at or before its near face: a wall at z = -6 and 1
  // thick has that face at 5.5 behind the bus. The low wall's top is at 1.5 m, under the line of
  // sight, so the camera must keep its full distance.
  struct Case {
    const char* what;
    Vec3 center, size;
    float yaw;
    float min_behind, max_behind;  // where the camera settles
  } cases[] = {
      {"a wall close behind", {0, 10, -6}, {40, 20, 1}, 0, 1.0f, 5.5f},
      {"a wall just inside the camera's place", {0, 10, -13}, {40, 20, 1}, 0, 8.0f, 12.5f},
      {"a building around the camera's place", {0, 6, -16}, {12, 12, 8}, 0, 6.0f, 11.5f},
      {"a wall at an angle", {-3, 8, -10}, {20, 16, 1}, 45, 1.0f, 11.0f},
      {"a corner to one side", {6, 8, -12}, {10, 16, 10}, 0, 1.0f, 14.5f},
      {"a low wall under the view", {0, 0.75f, -8}, {40, 1.5f, 1}, 0, 13.5f, 14.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraRig r;
    r.seconds(1);  // settled behind the bus, then the wall appears
    GameObject& wall = r.app.scene().create("Wall");
    wall.set_pose(c.center, euler_deg(0, c.yaw, 0));
    wall.add_component<BoxCollider>().set_size(c.size);
    float closest = 1e9f;
    // All 120 frames are measured, because a camera that ends in the right place may still have
    // passed through the wall on its way.
    for (int i = 0; i < 120; ++i) {
      r.app.frames(1);
      closest = std::min(closest, outside_distance(r.cam.position(), wall, c.size));
    }
    // Being outside is not enough: closer than the near clip distance, the view could cut into the
    // wall.
    EXPECT_GT(closest, r.cam.get_component<Camera>()->near_clip) << "inside the wall on some frame";
    EXPECT_GE(r.behind(), c.min_behind);
    EXPECT_LE(r.behind(), c.max_behind);
    EXPECT_GT(forward_of(r.cam.rotation()).z, 0.0f) << "still looks toward the bus";
  }
}

TEST(FollowCamera, EasesBackOutWhenTheWallGoes) {
  CameraRig r;
  GameObject& wall = r.app.scene().create("Wall");
  wall.set_position({0, 10, -7});
  wall.add_component<BoxCollider>().set_size({40, 20, 1});
  r.seconds(1);
  // The wall's near face is at 6.5; the ASSERT makes sure the camera was really pulled in before
  // the wall goes.
  ASSERT_LT(r.behind(), 6.5f);
  wall.hide();
  r.app.frames(3);
  EXPECT_LT(r.behind(), 8.0f) << "no jump back out";
  r.seconds(3);
  EXPECT_NEAR(r.behind(), r.follow.distance, 0.3f);
}

TEST(FollowCamera, HeldItFollowsSlowlyInsteadOfFreezing) {
  CameraRig r;
  r.follow.held = true;
  // The camera starts near z = -14 and its new place is near 6. After a quarter of a second it
  // must have left -14 but still be short of 1.
  r.bus->set_position({0, 0, 20});
  r.seconds(0.25f);
  float z_held = r.cam.position().z;
  EXPECT_GT(z_held, -14.0f) << "moves after the bus";
  EXPECT_LT(z_held, 20.0f - 14.0f - 5.0f) << "but slowly";
  r.seconds(6);
  EXPECT_NEAR(r.cam.position().z, 20.0f - r.follow.distance, 0.3f);
}

TEST(FollowCamera, DriversSeatOnVAndTheChoiceOutlivesTheCamera) {
  CameraRig r;
  r.bus->set_pose({5, 0, 0}, euler_deg(0, 90, 0));  // facing +x
  InputFeed(r.app->input()).press(Key::V);  // as the frame's input would have it
  // Called by hand so that the key press is seen before a whole frame runs.
  r.follow.late_update();
  r.app.frames(1);
  EXPECT_EQ(r.follow.view(), FollowCamera::View::Driver);
  EXPECT_GT(r.cam.position().x, 5 + 3.0f) << "in the front of the bus";
  // Changed while driving: the camera must read the height from the bus each frame, not once when
  // the view is switched.
  r.v->eye_height = 2.1f;
  r.app.frames(1);
  EXPECT_NEAR(r.cam.position().y, 2.1f, 0.1f) << "at the bus's own eye height";
  EXPECT_GT(forward_of(r.cam.rotation()).x, 0.9f) << "looks ahead";
  ASSERT_NE(r.cam.find_descendant("Dashboard"), nullptr);
  EXPECT_TRUE(r.cam.find_descendant("Dashboard")->showing());

  // A new drive's camera starts in the chosen view.
  GameObject& next = r.app.scene().create("nextCamera");
  auto& f2 = next.add_component<FollowCamera>();
  EXPECT_EQ(f2.view(), FollowCamera::View::Driver);
  r.follow.toggle_view();
  r.app.frames(1);
  EXPECT_FALSE(r.cam.find_descendant("Cockpit")->active_self()) << "the cockpit goes with the view";
  // The bus is at x = 5 facing +x, so behind is toward -x; one frame must do, as a change of view
  // does not ease.
  EXPECT_LT(r.cam.position().x, 5 - 10.0f) << "behind the bus again at once";
}

}  // namespace
}  // namespace bl::test
