#pragma once
// The first-run tour of the driving controls: six captioned steps pointing at the controls one
// after another, then "tuto" = 1 so it never runs again.
#include "platform/object.h"

namespace bl {

class TextAnimation;

class Tutorial : public Component {
  BL_COMPONENT(Tutorial)
 public:
  ObjectRef Gas;
  ObjectRef Brake;
  ObjectRef Steer;
  ObjectRef Reset;
  ObjectRef Garag;
  ObjectRef Cam;
  ObjectRef TextObj;  // the caption panel
  TextAnimation* text = nullptr;  // the caption
  float waitTime = 3.0f;          // seconds each step stays on screen

  void awake() override;
  void StartTutorial();

 private:
  Routine tour();
  void step(GameObject* show, std::initializer_list<GameObject*> hide, const char* caption);
};

}  // namespace bl
