#pragma once
// Text animation: a typewriter reveal of the text widget on the same object. `set_text` shows a
// text whole; `play` starts its reveal from the first step at once (the first character shows
// immediately), then one more character every 1 / characters_per_second seconds of real time,
// so a reveal also runs on a paused screen.
#include <string>

#include "platform/object.h"

namespace bl {

class Text;

class TextAnimation : public Component {
  BL_COMPONENT(TextAnimation)
 public:
  float characters_per_second = 40.0f;

  void set_text(std::string text);
  void play();
  // Ends a running reveal with the whole text shown.
  void finish();
  bool playing() const { return playing_; }
  const std::string& full_text() const { return full_; }

  void update() override;

 private:
  void show(std::size_t characters);
  std::string full_;
  std::size_t shown_ = 0;  // characters (not bytes) shown
  std::size_t total_ = 0;  // characters in the full text
  double elapsed_ = 0.0;
  bool playing_ = false;
};

}  // namespace bl
