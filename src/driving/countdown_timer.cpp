#include "driving/countdown_timer.h"

#include <cmath>
#include <cstdio>

#include "driving/bus_control.h"
#include "driving/game_manager.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace bl {

BL_REFLECT(Timer) {
  b.field("CountDown", &Timer::CountDown)
      .field("Timer_text", &Timer::Timer_text)
      .field("player", &Timer::player)
      .op("Timer_Start", &Timer::Timer_Start)
      .op("Stop_Timer", &Timer::Stop_Timer);
}

namespace {
void set_text(GameObject* holder, std::size_t child, const char* value) {
  GameObject* o = holder ? holder->child(child) : nullptr;
  if (Text* t = o ? o->get_component<Text>() : nullptr) t->text = value;
}
}  // namespace

// The zone wakes with its mission, after the bus exists: the bus becomes the target unless the
// scene named another.
void Timer::awake() {
  temp_ = CountDown;
  if (!player)
    if (GameManager* gm = GameManager::instance.get()) player = gm->player;
}

void Timer::on_enable() {
  CountDown = temp_;
  set_text(Timer_text, 0, "00");
  set_text(Timer_text, 1, "Timer :");
  if (auto* box = object().get_component<BoxCollider>()) box->set_enabled(true);
  if (Timer_text) Timer_text->show();
}

void Timer::on_disable() {
  if (Timer_text && Timer_text->showing()) Timer_text->hide();
  cancel_invoke("Timer_Start");
}

// Each entry adds one more registration: a zone entered twice counts two steps a second.
void Timer::on_trigger_enter(Collider& other) {
  if (!other.object().has_tag("Player_collider")) return;
  if (Timer_text) Timer_text->show();
  invoke_repeating("Timer_Start", 1.0, 1.0);
}

void Timer::Timer_Start() {
  // While the game itself holds the bus (an empty tank until the refuel's continue, passengers
  // boarding) the player cannot drive: the countdown waits, so a refuel never costs its time.
  if (const GameManager* gm = GameManager::instance.get(); gm && gm->bus_held()) return;
  if (CountDown <= 0) {
    Stop_Timer();
    if (Timer_text) Timer_text->hide();
    CountDown = temp_;
    bus_set_drag(player, 10.0f);
  } else {
    --CountDown;
  }
  show_time();
}

void Timer::show_time() {
  const int m = static_cast<int>(std::floor(CountDown / 60.0));
  const int s = static_cast<int>(std::floor(CountDown - 60.0 * m));
  char text[24];
  std::snprintf(text, sizeof text, "%d:%02d", m, s);
  set_text(Timer_text, 0, text);
}

void Timer::Stop_Timer() { cancel_invoke("Timer_Start"); }

}  // namespace bl
