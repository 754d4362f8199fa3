#include "desktop/desktop_fixture.h"

#include "platform/camera.h"
#include "platform/minimap.h"
#include "platform/object.h"

namespace bl::test {
namespace {

// A camera 10 m behind the origin looking along +z, and boxes in front of it: red in the
// middle, green to the camera's right, blue to its left on a layer with a short distance.
class ViewTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    start([this](Scene& s) {
      GameObject& cam = s.create("Main Camera");
      cam.set_position(Vec3(0, 1.5f, -10));
      camera_ = &cam.add_component<Camera>();
      std::array<float, layer_count> cull{};
      cull[8] = 5.0f;
      camera_->set_layer_cull_distances(cull);
      red_ = &box(s, "Red", Vec3(0, 1.5f, 0), {1, 0, 0, 1});
      box(s, "Green", Vec3(4, 1.5f, 0), {0, 1, 0, 1});
      box(s, "Blue", Vec3(-4, 1.5f, 0), {0, 0, 1, 1}).set_layer(8);
    });
  }
  GameObject& box(Scene& s, const char* name, Vec3 at, Color c) {
    GameObject& o = s.create(name);
    o.set_position(at);
    auto& mr = o.add_component<MeshRenderer>();
    mr.size = Vec3(2, 2, 2);
    mr.color = c;
    return o;
  }
  Camera* camera_ = nullptr;
  GameObject* red_ = nullptr;
};

// 62 pixels a metre at 10 m with a 60 degree view on 720 rows.
constexpr int centre_x = 640, centre_y = 360, four_metres = 249;

TEST_F(ViewTest, BoxesAppearWhereTheCameraSeesThemWithTheCamerasRightOnTheRight) {
  const Picture& p = frame();
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  EXPECT_TRUE(reddish(p.rgb_at(centre_x, centre_y))) << std::hex << p.rgb_at(centre_x, centre_y);
  EXPECT_TRUE(greenish(p.rgb_at(centre_x + four_metres, centre_y)));
  // Beyond its layer's 5 m the blue box is not drawn; the sky shows there.
  EXPECT_FALSE(blueish(p.rgb_at(centre_x - four_metres, centre_y)));
  // Sky above: bluer than it is red.
  std::uint32_t sky = p.rgb_at(centre_x, 40);
  EXPECT_GT(int(sky & 0xFF), int(sky >> 16) + 40) << std::hex << sky;
  // Lit faces differ: the green box shows its sunlit front and its darker left side.
  EXPECT_NE(p.rgb_at(centre_x + four_metres, centre_y), p.rgb_at(centre_x + four_metres - 60, centre_y));
}

TEST_F(ViewTest, LayerDistancesHiddenObjectsAndTheViewDirectionDecideWhatIsDrawn) {
  camera_->set_layer_cull_distances({});
  const Picture& all = frame();
  EXPECT_TRUE(blueish(all.rgb_at(centre_x - four_metres, centre_y)));

  red_->hide();
  EXPECT_FALSE(reddish(frame().rgb_at(centre_x, centre_y)));

  red_->show();
  camera_->object().set_rotation(euler_deg(0, 180, 0));
  const Picture& away = frame();
  for (int x : {centre_x - four_metres, centre_x, centre_x + four_metres}) {
    std::uint32_t c = away.rgb_at(x, centre_y);
    EXPECT_FALSE(reddish(c) || greenish(c) || blueish(c)) << x;
  }
}

// The minimap's top-down camera fills its view widget; the main view is unchanged by it.
TEST_F(DesktopTest, AMinimapViewShowsItsCameraFromAboveInItsRectangle) {
  start([](Scene& s) {
    GameObject& cam = s.create("Main Camera");
    cam.set_position(Vec3(0, 50, 0));
    cam.set_rotation(euler_deg(-60, 0, 0));  // looking up at the sky
    cam.add_component<Camera>();
    GameObject& target = s.create("Bus");
    target.set_position(Vec3(100, 0, 100));
    auto& mr = target.add_component<MeshRenderer>();
    mr.size = Vec3(30, 2, 30);
    mr.color = {1, 0, 0, 1};
    GameObject& map = s.create("MiniMap");
    build_minimap(map, Rect{1000, 20, 200, 200}).target = &target;
  });
  frames(1);  // the map's camera follows in late_update
  const Picture& p = frame();
  EXPECT_TRUE(reddish(p.rgb_at(1100, 120))) << std::hex << p.rgb_at(1100, 120);
  EXPECT_FALSE(reddish(p.rgb_at(1100, 260))) << "outside the view";
  EXPECT_FALSE(reddish(p.rgb_at(640, 360)));
}

}  // namespace
}  // namespace bl::test
