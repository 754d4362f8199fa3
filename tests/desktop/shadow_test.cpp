// The sun's shadows at high quality, and none at low.
#include "desktop/desktop_fixture.h"
#include "platform/camera.h"
#include "render/draw_list.h"

namespace bl::test {
namespace {

// A bus on grey ground seen from straight above; the sun stands high in the +x, -z quarter, so
// the shadow falls beside the bus toward -x.
class ShadowTest : public DesktopTest {
 protected:
  void start_with(const char* quality) {
    start(
        [this](Scene& s) {
          GameObject& ground = s.create("Ground");
          ground.set_position(Vec3(0, -0.5f, 0));
          auto& g = ground.add_component<MeshRenderer>();
          g.size = Vec3(80, 1, 80);
          g.color = {0.5f, 0.5f, 0.5f, 1};
          GameObject& bus = s.create("Bus");
          auto& b = bus.add_component<MeshRenderer>();
          b.mesh = "bus0";
          b.size = Vec3(2.84f, 3.0f, 11.0f);
          b.offset = Vec3(0, 1.5f, 0);
          GameObject& cam = s.create("Main Camera");
          cam.set_position(Vec3(0, 30, 0));
          camera_ = &cam.add_component<Camera>();
          cam.set_rotation(euler_deg(90, 0, 0));
        },
        {{"quality", quality}});
  }
  std::uint32_t ground_at(const Picture& p, float x, float z) {
    CameraView view = camera_view(*camera_, 1280.0f / 720.0f);
    Vec4 clip = view.projection * view.view * Vec4(x, 0.0f, z, 1.0f);
    Vec3 ndc = Vec3(clip) / clip.w;
    return p.rgb_at(static_cast<int>((ndc.x * 0.5f + 0.5f) * 1280), static_cast<int>((0.5f - ndc.y * 0.5f) * 720));
  }
  static int brightness(std::uint32_t c) { return int(c >> 16) + int((c >> 8) & 0xFF) + int(c & 0xFF); }
  Camera* camera_ = nullptr;
};

TEST_F(ShadowTest, AtHighTheGroundInTheBussShadowIsDarkerThanTheLitGroundBeside) {
  start_with("high");
  const Picture& p = frame();
  const std::uint32_t shade = ground_at(p, -2.1f, 0.0f), lit = ground_at(p, 3.0f, 0.0f);
  EXPECT_LT(brightness(shade), brightness(lit) * 3 / 4) << std::hex << shade << " vs " << lit;
  // Beyond the shadow the ground is as lit as on the sunny side.
  EXPECT_NEAR(brightness(ground_at(p, -6.0f, 0.0f)), brightness(lit), 12);
}

TEST_F(ShadowTest, AtLowThereAreNoShadows) {
  start_with("low");
  const Picture& p = frame();
  EXPECT_NEAR(brightness(ground_at(p, -2.1f, 0.0f)), brightness(ground_at(p, 3.0f, 0.0f)), 12);
}

}  // namespace
}  // namespace bl::test
