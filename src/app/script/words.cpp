/*
 * Splits one script line into words in a single pass, tracking quotes and dropping a trailing
 * comment.
 */
#include "app/script/words.h"

namespace bl::script {

namespace {
bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }
}  // namespace

std::optional<std::vector<std::string>> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` so that "" still yields an empty word.
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        word += ch;
      }
      continue;
    }
    // A '#' starts a comment only before a space or the line's end, so "#tag" remains a word.
    if (ch == '#' && !in_word && (i + 1 == line.size() || is_space(line[i + 1]))) break;
    if (is_space(ch)) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (ch == '"')
      quoted = true;
    else
      word += ch;
  }
  if (quoted) return std::nullopt;
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace bl::script
