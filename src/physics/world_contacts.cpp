// Contact manifolds into trigger and collision events, delivered in a stable order.
#include "physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "physics/world_detail.h"

namespace bl::physics {

// Builds this step's pairs from Bullet's manifolds, compares them with previous_pairs_ from the
// last scan, and delivers the events only once the lists are complete. step calls it after
// write_back, so handlers see the new poses.
void BulletWorld::scan_contacts() {
  pairs_.clear();
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    auto* ia = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
    if (!ia || !ib) continue;
    bool trigger = ia->trigger || ib->trigger;
    // A solid pair 0.005 apart counts as a contact; a trigger pair at that distance does not.
    float limit = trigger ? 0.0f : solid_contact_distance;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > limit) continue;
      ColliderRec* ca = resolve(ia, pt.m_index0);
      ColliderRec* cb = resolve(ib, pt.m_index1);
      if (!ca || !cb || !ca->collider || !cb->collider || ca == cb) continue;
      btVector3 normal = pt.m_normalWorldOnB;  // from body 1 toward body 0
      btVector3 at = pt.getPositionWorldOnB();
      const BodyRec* ba = ia->body ? ia->body : ia->owner;
      const BodyRec* bb = ib->body ? ib->body : ib->owner;
      // Only motion along the normal counts, so sliding adds nothing. Dynamic bodies give their
      // velocity from before the step, as the solver has already changed the current one.
      float speed = std::fabs((point_velocity(ba, at) - point_velocity(bb, at)).dot(normal));
      // Bullet may name the two bodies in either order. Putting the lower serial first gives a
      // pair the same key every step, and the flipped normal still points from b toward a.
      if (ca->serial > cb->serial) {
        std::swap(ca, cb);
        normal = -normal;
      }
      pairs_.push_back(Pair{(std::uint64_t(ca->serial) << 32) | cb->serial, ca, cb, trigger, 1, at,
                            normal, speed});
    }
  }
  // One entry per collider pair, keeping its first contact.
  std::stable_sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  // Compacts in place: sorted keys 5, 5, 9 leave w at 2, with the first entry counting 2 contacts.
  std::size_t w = 0;
  for (std::size_t r = 0; r < pairs_.size(); ++r) {
    if (w > 0 && pairs_[w - 1].key == pairs_[r].key) {
      ++pairs_[w - 1].contacts;
    } else {
      pairs_[w++] = pairs_[r];
    }
  }
  pairs_.resize(w);

  events_.clear();
  auto ev = [](Event::Kind k, const Pair& p) {
    return Event{k, p.a, p.b, p.trigger, p.contacts, from_bt(p.point), from_bt(p.normal), p.speed};
  };
  // Exits (trigger pairs only: collisions report their start alone).
  for (std::size_t i = 0, j = 0; i < previous_pairs_.size(); ++i) {
    while (j < pairs_.size() && pairs_[j].key < previous_pairs_[i].key) ++j;
    // Both lists are sorted with unique keys, so one forward walk finds what is gone: with 3, 5
    // before and 5, 8 now, 3 exits and 8 is new.
    if ((j == pairs_.size() || pairs_[j].key != previous_pairs_[i].key) && previous_pairs_[i].trigger)
      events_.push_back(ev(Event::Exit, previous_pairs_[i]));
  }
  for (std::size_t j = 0, i = 0; j < pairs_.size(); ++j) {
    while (i < previous_pairs_.size() && previous_pairs_[i].key < pairs_[j].key) ++i;
    bool is_new = i == previous_pairs_.size() || previous_pairs_[i].key != pairs_[j].key;
    if (is_new) events_.push_back(ev(pairs_[j].trigger ? Event::Enter : Event::Hit, pairs_[j]));
  }
  // A trigger pair that is new this step gets its Stay right after the Enters and Hits.
  for (const auto& p : pairs_)
    if (p.trigger) events_.push_back(ev(Event::Stay, p));
  std::swap(pairs_, previous_pairs_);

  // While this is set step returns at once, so a handler cannot start a scan that refills events_
  // under this loop.
  dispatching_ = true;
  for (const auto& e : events_) dispatch(e);
  dispatching_ = false;
}

void BulletWorld::dispatch(const Event& e) {
  deliver(*e.a, *e.b, e, true);
  deliver(*e.b, *e.a, e, false);
}

// Calls the collider's own object first, then its rigidbody's object if that is a different one.
void BulletWorld::deliver(ColliderRec& self, ColliderRec& other, const Event& e, bool self_is_a) {
  if (!self.collider || !other.collider) return;
  GameObject* targets[2] = {&self.collider->object(), nullptr};
  if (self.owner && self.owner->rb && &self.owner->rb->object() != targets[0])
    targets[1] = &self.owner->rb->object();
  Collision hit;
  if (e.kind == Event::Hit) {
    hit.other = &other.collider->object();
    hit.collider = other.collider;
    hit.this_collider = self.collider;
    hit.rigidbody = other.owner ? other.owner->rb : nullptr;
    hit.contact_count = e.contacts;
    hit.relative_speed = e.speed;
    hit.point = e.point;
    // Each side gets the normal pointing toward itself.
    hit.normal = self_is_a ? e.normal : -e.normal;
  }
  std::vector<Component*> comps;
  for (GameObject* target : targets) {
    if (!target || target->destroyed()) continue;
    comps.clear();
    // Handlers may add components, so the loop walks a copy of the list.
    for (auto& c : target->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      // A handler may have hidden or removed either side meanwhile.
      if (!self.collider || !other.collider) return;
      if (!c->active_and_enabled()) continue;
      switch (e.kind) {
        case Event::Enter: c->on_trigger_enter(*other.collider); break;
        case Event::Stay: c->on_trigger_stay(*other.collider); break;
        case Event::Exit: c->on_trigger_exit(*other.collider); break;
        case Event::Hit: c->on_collision_enter(hit); break;
      }
    }
  }
}

// Delivers a Hit at once, without touching the pair lists, so repeated calls each report again.
void BulletWorld::report_collision(Collider& a, Collider& b, int contact_count, float relative_speed) {
  auto* ca = static_cast<ColliderRec*>(a.handle);
  auto* cb = static_cast<ColliderRec*>(b.handle);
  if (!ca || !cb || ca == cb) return;  // a collider that is not showing takes no part
  if (ca->serial > cb->serial) std::swap(ca, cb);
  Vec3 pa = ca->collider->object().position(), pb = cb->collider->object().position();
  Vec3 n = pa - pb;
  // Coinciding positions have no direction to normalize, so up stands in.
  n = glm::length(n) > 1e-6f ? glm::normalize(n) : Vec3(0, 1, 0);
  Event e{Event::Hit, ca, cb, false, contact_count, (pa + pb) * 0.5f, n, relative_speed};
  // Restored rather than cleared: a handler may call this during a scan's delivery, which must
  // stay guarded afterwards.
  bool was = dispatching_;
  dispatching_ = true;
  dispatch(e);
  dispatching_ = was;
}

}  // namespace bl::physics
