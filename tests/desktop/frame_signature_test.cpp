// A frame's signature tells apart draw lists that differ anywhere, so a frame that would show
// something new is never skipped.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/desktop/frame_signature.h"

namespace bl::test {
namespace {

std::vector<MeshInstance> instances_of(std::size_t count) {
  std::vector<MeshInstance> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i].model[3] = Vec4(static_cast<float>(i), 0.5f * static_cast<float>(i), -1.0f, 1.0f);
    out[i].color = Vec4(0.1f, 0.2f, 0.3f, 1.0f);
  }
  return out;
}

// The instances spread over three meshes' batches.
std::uint64_t signature(const std::vector<MeshInstance>& instances) {
  DrawList list;
  for (std::size_t i = 0; i < instances.size(); ++i) list.add(static_cast<int>(i % 3), instances[i], false);
  return FrameSignature().add(list).value();
}

TEST(FrameSignature, AnyChangedValueOrOrderOfADrawListChangesIt) {
  // One instance (a short run) and 40 (long runs, hashed in lanes); each float of an instance
  // in turn, at the start, inside and at the end of the list.
  for (std::size_t count : {1u, 40u}) {
    const std::vector<MeshInstance> base = instances_of(count);
    EXPECT_EQ(signature(base), signature(instances_of(count)));
    for (std::size_t at : {std::size_t{0}, count / 2, count - 1})
      for (int value = 0; value < 21; ++value) {
        std::vector<MeshInstance> changed = base;
        MeshInstance& inst = changed[at];
        (value < 16 ? inst.model[value / 4][value % 4] : value < 20 ? inst.color[value - 16] : inst.glow) += 0.25f;
        EXPECT_NE(signature(changed), signature(base)) << count << " instances, #" << at << ", value " << value;
      }
  }
  std::vector<MeshInstance> swapped = instances_of(40);
  std::swap(swapped[4], swapped[22]);  // both in the second mesh's batch
  EXPECT_NE(signature(swapped), signature(instances_of(40)));
}

}  // namespace
}  // namespace bl::test
