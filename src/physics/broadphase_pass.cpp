// The broadphase's pass of each step, with its match of the moving tree against the fixed one
// done here: Bullet's own walk stacks every child pair and tests it once taken back, while this
// one tests a pair before stacking it. Both take the pairs that touch in the same order, so the
// pair cache, and the solver's order that follows it, come out the same.
#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "physics/step_world.h"

namespace bl::physics {

namespace {

// A node's box as the test below wants it: its corners in SIMD registers where there are some.
struct NodeBox {
#if defined(__SSE2__)
  __m128 lo, hi;
  explicit NodeBox(const btDbvtNode* n)
      : lo(_mm_loadu_ps(&n->volume.Mins().x())), hi(_mm_loadu_ps(&n->volume.Maxs().x())) {}
#else
  const btDbvtVolume& volume;
  explicit NodeBox(const btDbvtNode* n) : volume(n->volume) {}
#endif
};

// Bullet's box test for two nodes: they touch unless apart on an axis, and a NaN side keeps
// them apart, as in Bullet's scalar test.
bool overlap(const NodeBox& a, const NodeBox& b) {
#if defined(__SSE2__)
  const __m128 near = _mm_and_ps(_mm_cmple_ps(a.lo, b.hi), _mm_cmpge_ps(a.hi, b.lo));
  return (_mm_movemask_ps(near) & 7) == 7;
#else
  return Intersect(a.volume, b.volume);
#endif
}

// The walk's stack of node pairs still to look into, grown as the walk needs: a touching pair
// stacks at most four more.
class PairStack {
 public:
  explicit PairStack(std::vector<QuietBroadphase::NodePair>& store) : store_(store) {
    if (store_.size() < 64) store_.resize(64);
  }
  bool empty() const { return depth_ == 0; }
  QuietBroadphase::NodePair pop() { return store_[--depth_]; }
  // Room for the four pairs a step may stack.
  void make_room() {
    if (depth_ + 4 > store_.size()) store_.resize(store_.size() * 2);
  }
  void push_if(bool touching, const btDbvtNode* a, const btDbvtNode* b) {
    if (touching) store_[depth_++] = {a, b};
  }

 private:
  std::vector<QuietBroadphase::NodePair>& store_;
  std::size_t depth_ = 0;
};

// Bullet's pair callback for a walk of one tree against another: a pair of leaves that touch
// goes to the pair cache, and is counted for the cleanup below.
struct PairTaker final : btDbvt::ICollide {
  explicit PairTaker(btDbvtBroadphase& broadphase) : broadphase(broadphase) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                               static_cast<btDbvtProxy*>(b->data));
    ++broadphase.m_newpairs;
  }
  btDbvtBroadphase& broadphase;
};

}  // namespace

// Bullet stacks a touching pair's child pairs (first with first, second with first, first with
// second, second with second, or the two children against the leaf) and takes the last first.
void QuietBroadphase::match_moving_with_fixed() {
  const btDbvtNode* root_a = m_sets[0].m_root;
  const btDbvtNode* root_b = m_sets[1].m_root;
  if (!root_a || !root_b) return;
  PairTaker taker(*this);
  PairStack stack(pass_stack_);
  stack.push_if(overlap(NodeBox(root_a), NodeBox(root_b)), root_a, root_b);
  while (!stack.empty()) {
    const auto [a, b] = stack.pop();
    stack.make_room();
    if (a->isinternal()) {
      const btDbvtNode* a0 = a->childs[0];
      const btDbvtNode* a1 = a->childs[1];
      const NodeBox box_a0(a0), box_a1(a1);
      if (b->isinternal()) {
        const btDbvtNode* b0 = b->childs[0];
        const btDbvtNode* b1 = b->childs[1];
        const NodeBox box_b0(b0), box_b1(b1);
        stack.push_if(overlap(box_a0, box_b0), a0, b0);
        stack.push_if(overlap(box_a1, box_b0), a1, b0);
        stack.push_if(overlap(box_a0, box_b1), a0, b1);
        stack.push_if(overlap(box_a1, box_b1), a1, b1);
      } else {
        const NodeBox box_b(b);
        stack.push_if(overlap(box_a0, box_b), a0, b);
        stack.push_if(overlap(box_a1, box_b), a1, b);
      }
    } else if (b->isinternal()) {
      const NodeBox box_a(a);
      stack.push_if(overlap(box_a, NodeBox(b->childs[0])), a, b->childs[0]);
      stack.push_if(overlap(box_a, NodeBox(b->childs[1])), a, b->childs[1]);
    } else {
      taker.Process(a, b);
    }
  }
}

// Bullet's step of the broadphase, in its order: a little rebalancing of both trees, the proxies
// that stood for a full round of stages moved into the fixed tree, the matches, and a cleanup of
// a share of the pairs whose leaves no longer touch.
void QuietBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  if (!m_deferedcollide) {
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    return;
  }
  m_sets[0].optimizeIncremental(1 + (m_sets[0].m_leaves * m_dupdates) / 100);
  if (m_fixedleft) {
    const int count = 1 + (m_sets[1].m_leaves * m_fupdates) / 100;
    m_sets[1].optimizeIncremental(count);
    m_fixedleft = m_fixedleft > count ? m_fixedleft - count : 0;
  }
  m_stageCurrent = (m_stageCurrent + 1) % STAGECOUNT;
  if (btDbvtProxy* proxy = m_stageRoots[m_stageCurrent]) {
    do {
      btDbvtProxy* next = proxy->links[1];
      move_to_fixed(proxy, btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax));
      proxy = next;
    } while (proxy);
    m_fixedleft = m_sets[1].m_leaves;
    m_needcleanup = true;
  }
  match_moving_with_fixed();
  PairTaker taker(*this);
  m_sets[0].collideTTpersistentStack(m_sets[0].m_root, m_sets[0].m_root, taker);

  if (m_needcleanup) {
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    if (pairs.size() > 0) {
      int count = std::min(pairs.size(), std::max(m_newpairs, (pairs.size() * m_cupdates) / 100));
      for (int i = 0; i < count; ++i) {
        btBroadphasePair& pair = pairs[(m_cid + i) % pairs.size()];
        auto* a = static_cast<btDbvtProxy*>(pair.m_pProxy0);
        auto* b = static_cast<btDbvtProxy*>(pair.m_pProxy1);
        if (!Intersect(a->leaf->volume, b->leaf->volume)) {
          m_paircache->removeOverlappingPair(a, b, dispatcher);
          --count;
          --i;
        }
      }
      m_cid = pairs.size() > 0 ? (m_cid + count) % pairs.size() : 0;
    }
  }
  ++m_pid;
  m_newpairs = 1;
  m_needcleanup = false;
  m_updates_ratio = m_updates_call > 0 ? m_updates_done / static_cast<btScalar>(m_updates_call) : 0;
  m_updates_done /= 2;
  m_updates_call /= 2;
  performDeferredRemoval(dispatcher);
}

}  // namespace bl::physics
