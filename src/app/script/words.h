#pragma once
// Splits a script line into words: spaces separate, "double quotes" keep spaces inside a word,
// \" is a quote inside one. A # that begins a word and is followed by a space or the end of
// the line starts a comment; "#park" is a word (a tag name).
#include <optional>
#include <string>
#include <vector>

namespace bl::script {

// The words of a line, or nothing when a quote is left open.
std::optional<std::vector<std::string>> split_words(const std::string& line);

}  // namespace bl::script
