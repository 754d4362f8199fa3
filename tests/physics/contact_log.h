/*
 * Several logs can append to one list, so its order shows which object heard an event first, as
 * entries like "zone.enter:Crate" or "crate.hit:Wall".
 */
#pragma once
// A component that writes the trigger and collision events it gets into a shared list.
#include <string>
#include <vector>

#include "platform/physics.h"

namespace bl::test {

class ContactLog : public Component {
  BL_COMPONENT(ContactLog)
 public:
  ContactLog(std::vector<std::string>& out, std::string name) : out_(out), name_(std::move(name)) {}
  bool record_stay = true;
  Collision last_hit;
  int hits = 0;

  void on_trigger_enter(Collider& c) override { note("enter", c); }
  void on_trigger_stay(Collider& c) override {
    // Stays come once per step and would swamp a comparison of whole lists.
    if (record_stay) note("stay", c);
  }
  void on_trigger_exit(Collider& c) override { note("exit", c); }
  void on_collision_enter(const Collision& c) override {
    last_hit = c;
    ++hits;
    out_.push_back(name_ + ".hit:" + c.other->name());
  }

 private:
  void note(const char* what, Collider& c) { out_.push_back(name_ + "." + what + ":" + c.object().name()); }
  // Held by reference: the list must outlive the component, so tests declare it before the app.
  std::vector<std::string>& out_;
  std::string name_;
};

inline BoxCollider& add_box(GameObject& o, Vec3 size, bool trigger = false) {
  auto& b = o.add_component<BoxCollider>();
  b.set_size(size);
  b.set_trigger(trigger);
  return b;
}

}  // namespace bl::test
