/*
 * Reveals a text character by character on the object's Text component. The whole string stays in
 * full_, and set_text, play, update and finish each end in show(), which writes a prefix of it.
 * The count shown comes from the total time since play(), not from a sum of per-frame steps, so
 * fractions of a character are not lost between frames.
 */
#include "platform/text_animation.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace bl {
namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t count_characters(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += !continuation_byte(c);
  return n;
}

// Byte length of the first `characters` UTF-8 characters, so a reveal never cuts one in half.
std::size_t prefix_bytes(const std::string& s, std::size_t characters) {
  std::size_t i = 0, seen = 0;
  while (i < s.size()) {
    // Stops at the lead byte after the wanted characters, so continuation bytes stay with theirs:
    // one character of "é!" ends at byte 2.
    if (!continuation_byte(s[i]) && seen++ == characters) break;
    ++i;
  }
  return i;
}

}  // namespace

void TextAnimation::show(std::size_t characters) {
  shown_ = std::min(characters, total_);
  if (Text* t = object().get_component<Text>()) t->text = full_.substr(0, prefix_bytes(full_, shown_));
}

void TextAnimation::set_text(std::string text) {
  full_ = std::move(text);
  total_ = count_characters(full_);
  playing_ = false;
  show(total_);
}

void TextAnimation::play() {
  elapsed_ = 0.0;
  playing_ = total_ > 1;
  show(1);
}

void TextAnimation::finish() {
  playing_ = false;
  show(total_);
}

void TextAnimation::update() {
  if (!playing_) return;
  elapsed_ += engine().clock().unscaled_delta_time();
  double rate = characters_per_second > 0.0f ? characters_per_second : 1e9;
  // The first character shows at once: at 10 per second, 0.25 s gives 2 steps and 3 characters.
  auto steps = static_cast<std::size_t>(elapsed_ * rate + 1e-9);
  show(1 + steps);
  if (shown_ >= total_) playing_ = false;
}

BL_REFLECT(TextAnimation) {
  b.field("characters_per_second", &TextAnimation::characters_per_second)
      .property("full_text", &TextAnimation::full_text)
      .property("playing", &TextAnimation::playing)
      .op("SetText", &TextAnimation::set_text)
      .op("Play", &TextAnimation::play)
      .op("Finish", &TextAnimation::finish);
}

}  // namespace bl
