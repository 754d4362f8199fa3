// How a script line splits into words, and where a comment starts.
#include <gtest/gtest.h>

#include "app/script/words.h"

namespace bl::script {
namespace {

struct Line {
  const char* text;
  std::vector<std::string> words;
};

// A hash begins a comment only when it is a word by itself, outside quotes. So #park and a#b stay
// words, and "No. # 1" keeps its hash. A backslash puts a quote mark inside a quoted word.
TEST(ScriptWords, ACommentStartsOnlyAtALoneHash) {
  const Line lines[] = {
      {"wait 1  # note", {"wait", "1"}},
      {"# note", {}},
      {"#", {}},
      {"frames 2 #", {"frames", "2"}},
      {"key back #\tnote", {"key", "back"}},
      {"bus at #park", {"bus", "at", "#park"}},
      {"bus at #park # note", {"bus", "at", "#park"}},
      {"press a#b", {"press", "a#b"}},
      {"expect text Title \"No. # 1\" # note", {"expect", "text", "Title", "No. # 1"}},
      {"expect text Title \"say \\\"hi\\\"\"", {"expect", "text", "Title", "say \"hi\""}},
  };
  for (const Line& l : lines) {
    auto words = split_words(l.text);
    ASSERT_TRUE(words) << l.text;
    EXPECT_EQ(*words, l.words) << l.text;
  }
  // An unclosed quote gives no result at all, which differs from the empty list of a comment line.
  EXPECT_FALSE(split_words("expect text Title \"open")) << "a quote left open";
}

}  // namespace
}  // namespace bl::script
