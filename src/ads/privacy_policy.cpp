/*
 * Loads the policy text once, in awake(), and keeps it wrapped in lines_; after that only
 * first_line moves. Every way of scrolling ends in scroll(), which keeps first_line in range and
 * has show_page() copy the visible lines into the body text. A failed read puts a short notice in
 * lines_, so the rest works the same either way.
 */
#include "ads/privacy_policy.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace bl {

BL_REFLECT(PrivacyPolicy) {
  b.field("Body", &PrivacyPolicy::body)
      .field("visibleLines", &PrivacyPolicy::visible_lines)
      .field("firstLine", &PrivacyPolicy::first_line)
      .property("lineCount", &PrivacyPolicy::line_count)
      .op("Open", &PrivacyPolicy::open)
      .op("Close", &PrivacyPolicy::close)
      .op("ScrollUp", &PrivacyPolicy::scroll_up)
      .op("ScrollDown", &PrivacyPolicy::scroll_down);
}

namespace {
// Characters per line at the body's size in its rectangle.
constexpr std::size_t line_width = 72;
// A drag of this many pixels scrolls one line.
constexpr float pixels_per_line = 24.0f;
}  // namespace

std::vector<std::string> wrap_words(const std::string& text, std::size_t width) {
  std::vector<std::string> out;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    bool any = false;
    while (words >> word) {
      any = true;
      // A word of 150 characters at width 72 gives two full lines, and the remaining 6 characters
      // start the next one. The width must be at least 1, or the word would never shrink.
      while (word.size() > width) {
        if (!line.empty()) out.push_back(std::move(line)), line.clear();
        out.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      // The 1 counts the joining space: at width 72, a line of 70 takes a one-letter word but not
      // a two-letter one.
      if (!line.empty() && line.size() + 1 + word.size() > width) out.push_back(std::move(line)), line.clear();
      line += (line.empty() ? "" : " ") + word;
    }
    // A paragraph without words still gives one empty line, which keeps the blank lines between
    // paragraphs.
    if (!line.empty() || !any) out.push_back(line);
  }
  return out;
}

void PrivacyPolicy::awake() {
  std::ifstream file(asset_dir() / "text" / "privacy-policy.txt");
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file opens without error, so the text is checked as well as the stream.
  if (!file || text.str().empty()) {
    engine().log().line("The privacy policy could not be read from the game's data folder");
    lines_ = {"The privacy policy could not be read.", "", "Reinstalling the game restores it."};
  } else {
    lines_ = wrap_words(text.str(), line_width);
  }
  show_page();
}

void PrivacyPolicy::open() {
  first_line = 0;
  drag_ = 0.0f;
  show_page();
  object().show();
}

void PrivacyPolicy::close() { object().hide(); }

void PrivacyPolicy::update() {
  Input& input = engine().input();
  if (input.back_down()) {
    input.consume(Key::Back);  // the back key closes this panel and nothing beneath it
    close();
    return;
  }
  if (input.key_down(Key::Up)) scroll(-1);
  if (input.key_down(Key::Down)) scroll(1);
  // The wheel turned toward the reader scrolls back, as in any text view.
  if (float wheel = input.scroll_wheel(); wheel != 0.0f) scroll(wheel > 0.0f ? -3 : 3);
  for (const Touch& t : input.touches()) {
    drag_ -= t.delta.y;
    // The cast drops the fraction in both directions: 30 pixels give one line and leave 6 in drag_
    // for later frames, so slow drags still add up.
    const int lines = static_cast<int>(drag_ / pixels_per_line);
    if (lines != 0) {
      drag_ -= static_cast<float>(lines) * pixels_per_line;
      scroll(lines);
    }
    break;  // one finger scrolls
  }
}

void PrivacyPolicy::scroll(int lines) {
  // With 40 lines and 14 visible the last start is 26, so the final page stays full; a text
  // shorter than a page gives 0.
  const int last = std::max(0, line_count() - visible_lines);
  first_line = std::clamp(first_line + lines, 0, last);
  show_page();
}

void PrivacyPolicy::show_page() {
  if (!body) return;
  std::string page;
  const int end = std::min(line_count(), first_line + visible_lines);
  for (int i = first_line; i < end; ++i) page += lines_[static_cast<std::size_t>(i)] + (i + 1 < end ? "\n" : "");
  body->text = std::move(page);
}

}  // namespace bl
