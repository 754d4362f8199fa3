// A mesh's node poses: one per node, found again whatever order the nodes are asked for in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/camera.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

TEST(MeshRenderer, EachNodeKeepsOnePoseWhateverOrderItIsAskedIn) {
  TestApp app;
  auto& mesh = app.scene().create("Bus").add_component<MeshRenderer>();
  const std::string names[] = {"wheel_fl", "wheel_fr", "door_0", "door_1", "brake_lights", "arm_l", "arm_r"};
  std::map<std::string, float> written;
  // Runs forwards, backwards and jumping about, new nodes coming in between.
  unsigned seed = 7;
  for (int step = 0; step < 400; ++step) {
    seed = seed * 1103515245u + 12345u;
    const int pick = step < 100 ? step % 7 : step < 200 ? 6 - step % 7 : static_cast<int>((seed >> 16) % 7);
    const std::string& name = names[std::min(pick, 2 + step / 40)];
    NodePose& p = mesh.pose(name);
    ASSERT_EQ(p.node, name) << "step " << step;
    if (written.count(name)) {
      ASSERT_EQ(p.glow, written[name]) << "step " << step;
    }
    p.glow = static_cast<float>(step);
    written[name] = p.glow;
  }
  ASSERT_EQ(mesh.poses.size(), written.size());
  for (const NodePose& p : mesh.poses) EXPECT_EQ(p.glow, written.at(p.node)) << p.node;
}

// A part posed every frame keeps its slot: poses added later move the list, not the slot.
TEST(MeshRenderer, APoseSlotKeepsNamingItsNodeAsMorePosesAreAdded) {
  TestApp app;
  auto& mesh = app.scene().create("Bus").add_component<MeshRenderer>();
  const std::size_t wheel = mesh.pose_slot("wheel_fl");
  mesh.poses[wheel].glow = 0.5f;
  for (int i = 0; i < 40; ++i) mesh.pose("door_" + std::to_string(i)).shift = Vec3(static_cast<float>(i));
  EXPECT_EQ(mesh.pose_slot("wheel_fl"), wheel);
  EXPECT_EQ(mesh.poses[wheel].node, "wheel_fl");
  EXPECT_EQ(mesh.poses[wheel].glow, 0.5f);
  EXPECT_EQ(mesh.poses.size(), 41u);
}

}  // namespace
}  // namespace bl::test
