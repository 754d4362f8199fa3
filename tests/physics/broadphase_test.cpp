// The world's broadphase against Bullet's own, driven alike: the same pairs in the same order
// after every step, since the solver's order follows the pair cache's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "physics/step_world.h"

namespace bl::test {
namespace {

using physics::QuietBroadphase;

// One broadphase with a proxy per box, each box's collision object standing for nothing (no
// kinematic body), as static scenery, triggers and dynamic bodies are to the broadphase.
struct Phase {
  explicit Phase(std::unique_ptr<btDbvtBroadphase> b) : broadphase(std::move(b)) {
    broadphase->m_deferedcollide = true;
  }
  void add(const btVector3& lo, const btVector3& hi) {
    objects.push_back(std::make_unique<btCollisionObject>());
    proxies.push_back(broadphase->createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, objects.back().get(), 1, -1, nullptr));
  }
  std::vector<std::pair<int, int>> pairs() {
    std::vector<std::pair<int, int>> out;
    auto& array = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) out.emplace_back(array[i].m_pProxy0->m_uniqueId, array[i].m_pProxy1->m_uniqueId);
    return out;
  }
  ~Phase() {
    for (auto* p : proxies) broadphase->destroyProxy(p, nullptr);
  }

  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btBroadphaseProxy*> proxies;
};

TEST(Broadphase, FindsBulletsPairsInBulletsOrderWhileBoxesMoveStandAndJump) {
  Phase ours(std::make_unique<QuietBroadphase>());
  Phase bullets(std::make_unique<btDbvtBroadphase>());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(0.0f, 60.0f), size(0.5f, 6.0f), step(-0.8f, 0.8f);
  std::vector<btVector3> lo, hi;
  for (int i = 0; i < 120; ++i) {
    btVector3 at(place(random), 0, place(random));
    btVector3 extent(size(random), size(random), size(random));
    lo.push_back(at);
    hi.push_back(at + extent);
    ours.add(lo.back(), hi.back());
    bullets.add(lo.back(), hi.back());
  }
  std::size_t most_pairs = 0;
  for (int frame = 0; frame < 400; ++frame) {
    // A third of the boxes move on; a few jump across; the rest stand and sink into the fixed tree.
    for (int i = 0; i < 40; ++i) {
      const int k = (i * 3 + frame) % 120;
      btVector3 move(step(random), 0, step(random));
      if (random() % 50 == 0) move = btVector3(place(random), 0, place(random)) - lo[k];
      lo[k] += move;
      hi[k] += move;
      ours.broadphase->setAabb(ours.proxies[k], lo[k], hi[k], nullptr);
      bullets.broadphase->setAabb(bullets.proxies[k], lo[k], hi[k], nullptr);
    }
    ours.broadphase->calculateOverlappingPairs(nullptr);
    bullets.broadphase->calculateOverlappingPairs(nullptr);
    const auto expected = bullets.pairs();
    ASSERT_EQ(ours.pairs(), expected) << "at frame " << frame;
    most_pairs = std::max(most_pairs, expected.size());
  }
  EXPECT_GT(most_pairs, 20u);  // the boxes met often enough for the order to mean something
  EXPECT_GT(ours.broadphase->m_sets[1].m_leaves, 0);  // and both trees held leaves
  EXPECT_GT(ours.broadphase->m_sets[0].m_leaves, 0);
}

}  // namespace
}  // namespace bl::test
