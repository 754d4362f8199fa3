#pragma once
// The privacy policy, shipped with the game and read in a panel of its own: the text is
// wrapped into lines and shown a page at a time; the wheel, a drag, the arrow keys and the
// panel's buttons scroll it, and the back key or Close closes it.
#include <string>
#include <vector>

#include "platform/object.h"

namespace bl {

class Text;

// Splits `text` into lines of at most `width` characters at spaces; paragraphs are kept, and a
// word longer than a line is cut.
std::vector<std::string> wrap_words(const std::string& text, std::size_t width);

class PrivacyPolicy : public Component {
  BL_COMPONENT(PrivacyPolicy)
 public:
  Text* body = nullptr;
  int visible_lines = 14;
  int first_line = 0;

  void awake() override;
  void update() override;
  void open();
  void close();
  void scroll_up() { scroll(-3); }
  void scroll_down() { scroll(3); }
  int line_count() const { return static_cast<int>(lines_.size()); }

 private:
  void scroll(int lines);
  void show_page();
  std::vector<std::string> lines_;
  float drag_ = 0.0f;  // pixels dragged and not yet turned into lines
};

}  // namespace bl
