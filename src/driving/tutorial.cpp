/*
 * Runs the controls tour as a coroutine: each step shows one control, hides the one before and
 * replays the caption's animation, then waits. Starting it shows the caption panel at once, a
 * second before the first caption. The stored flag is written only at the end, after 1 + 6 * 3 =
 * 19 seconds of game time.
 */
#include "driving/tutorial.h"

#include "platform/engine.h"
#include "platform/store.h"
#include "platform/text_animation.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(Tutorial) {
  b.field("Gas", &Tutorial::Gas)
      .field("Brake", &Tutorial::Brake)
      .field("Steer", &Tutorial::Steer)
      .field("Reset", &Tutorial::Reset)
      .field("Garag", &Tutorial::Garag)
      .field("Cam", &Tutorial::Cam)
      .field("TextObj", &Tutorial::TextObj)
      .field("text", &Tutorial::text)
      .field("waitTime", &Tutorial::waitTime)
      .op("StartTutorial", &Tutorial::StartTutorial);
}

// Each step lasts 3 s whatever the scene says.
void Tutorial::awake() { waitTime = 3.0f; }

void Tutorial::StartTutorial() {
  if (TextObj) TextObj->show();
  start_routine(tour());
}

// Null objects and a null caption are skipped, so a control the scene leaves unset still takes its
// turn in the timing without stopping the tour.
void Tutorial::step(GameObject* show, std::initializer_list<GameObject*> hide, const char* caption) {
  if (show) show->show();
  for (GameObject* h : hide)
    if (h) h->hide();
  if (text) {
    text->set_text(caption);
    text->play();
  }
}

// On scaled game time: a pause holds the tour; leaving the scene drops it without "tuto".
Routine Tutorial::tour() {
  co_await wait_seconds(1.0);
  step(Gas, {}, "Press to speed up the bus.");
  co_await wait_seconds(waitTime);
  step(Brake, {Gas}, "Press to speed down the bus.");
  co_await wait_seconds(waitTime);
  step(Steer, {Brake}, "Press left, right to steer the bus.");
  co_await wait_seconds(waitTime);
  step(Reset, {Steer}, "Press to reset the bus.");
  co_await wait_seconds(waitTime);
  step(Garag, {Reset}, "Press to change the bus.");
  co_await wait_seconds(waitTime);
  step(Cam, {Garag, Reset}, "Press to start the engine.");
  co_await wait_seconds(waitTime);
  if (Cam) Cam->hide();
  if (TextObj) TextObj->hide();
  // Reached only once the last wait is over, so a tour cut short leaves the flag as it was.
  keys::tuto.set(engine().store(), 1);
  object().hide();
}

}  // namespace bl
