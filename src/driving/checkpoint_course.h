#pragma once
// Gate courses: the bus drives through the gates of a course in order. Only one gate shows at a
// time; crossing it beeps, counts it, shows the next and updates the on-screen counter, and the
// level's last gate wins the level.
#include <vector>

#include "platform/object.h"

namespace bl {

class BoxCollider;
class Handle_checkPoint;

// On each gate: a trigger box collider and child 0, the gate's visible part.
class checkPoint_course : public Component {
  BL_COMPONENT(checkPoint_course)
 public:
  // Gates crossed in the current course, shared by every gate; a course start resets it.
  static inline int checkPointCrossed = 0;
  Handle_checkPoint* hc = nullptr;

  void on_enable() override;
  void on_trigger_enter(Collider& other) override;
  void win();

 private:
  BoxCollider* box() const;
};

// One per course: the gates in driving order and the counter they update.
class Handle_checkPoint : public Component {
  BL_COMPONENT(Handle_checkPoint)
 public:
  std::vector<ObjectRef> CheckPoints;
  ObjectRef CP_counter;  // child 0 the label text, child 1 the number text

  void on_enable() override;
  void on_disable() override;
  void Active_next();
  void Counter();
  int shown_gate() const { return temp_; }

 private:
  int temp_ = 0;  // index of the gate shown
};

// How many gates win a level; 0 for a level that no gate count ends.
int gates_to_win(int level);

}  // namespace bl
