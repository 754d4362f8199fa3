#pragma once
// A countdown zone: when the bus drives in, a visible countdown starts; when it runs out, the
// target's rigid body is braked hard (drag 10) and the zone resets itself to its configured time.
#include "platform/object.h"

namespace bl {

class Timer : public Component {
  BL_COMPONENT(Timer)
 public:
  int CountDown = 0;                 // seconds; counts down while running
  ObjectRef Timer_text;  // child 0 the time text, child 1 the label text
  ObjectRef player;      // whose rigid body is braked; the drive's bus when not set

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_trigger_enter(Collider& other) override;
  void Timer_Start();
  void Stop_Timer();

 private:
  void show_time();
  int temp_ = 0;  // the configured seconds
};

}  // namespace bl
