// The view from the driver's seat of each bus: sky through the windscreen at the top of the
// view, not the cab's roof.
#include "desktop/desktop_fixture.h"
#include "driving/bus_templates.h"
#include "platform/camera.h"
#include "platform/vehicle.h"

namespace bl::test {
namespace {

class DriversViewTest : public DesktopTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override { FollowCamera::chosen_view = FollowCamera::View::Behind; }
};

TEST_P(DriversViewTest, TheTopOfTheViewShowsTheSky) {
  FollowCamera::chosen_view = FollowCamera::View::Driver;
  start([](Scene& s) {
    GameObject& ground = s.create("Ground");
    ground.set_position(Vec3(0, -0.5f, 0));
    ground.add_component<BoxCollider>().set_size(Vec3(400, 1, 400));
    s.instantiate(bus_templates()[static_cast<std::size_t>(GetParam())], Vec3(0), identity_rotation());
    GameObject& cam = s.create("Main Camera");
    cam.add_component<Camera>();
    cam.add_component<FollowCamera>();
  });
  frames(5);
  const Picture& p = frame();
  // The top fifth of the view, across its middle half: the sky, bluer than red (the cab's
  // roof is near black).
  for (int y : {4, 72, 144})
    for (int x = 320; x <= 960; x += 160) {
      const std::uint32_t c = p.rgb_at(x, y);
      EXPECT_GT(int(c & 0xFF), int(c >> 16) + 30)
          << "bus " << GetParam() << " at " << x << "," << y << ": " << std::hex << c;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBus, DriversViewTest, ::testing::Range(0, bus_count));

}  // namespace
}  // namespace bl::test
