/*
 * Turns words of a script into component fields and typed values. A word such as "Class.Field[2]"
 * is split into name and index, the class part is resolved to a live component through the
 * session, and the field is read from that component's table. In the other direction, words are
 * parsed into values of a wanted kind or compared with a value already read. Failed reads end in a
 * ScriptError, but a plain table search returns null, so its caller must check.
 */
#include "app/script/lookup.h"

#include <cctype>
#include <cmath>

#include "app/script/session.h"
#include "platform/object.h"

namespace bl::script {

namespace {
// The cast to unsigned char is needed because tolower is undefined for negative char values.
std::string folded(std::string_view s) {
  std::string out;
  for (char ch : s)
    if (ch != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// An exact name wins over a folded one, so entries that differ only in case or underscores can
// still be told apart. The result points into `list` and lives no longer than it does.
template <class List>
auto find_folded(const List& list, std::string_view name) -> decltype(&list[0]) {
  for (auto& e : list)
    if (e.name == name) return &e;
  const std::string want = folded(name);
  for (auto& e : list)
    if (folded(e.name) == want) return &e;
  return nullptr;
}

// "Name[2]" -> ("Name", 2); no index -> -1.
std::pair<std::string, int> split_index(const std::string& s) {
  // For "Name[2]" `open` is 4 and the size 7, so one character from position 5 is parsed.
  const auto open = s.find('[');
  if (open == std::string::npos || s.back() != ']') return {s, -1};
  const int index = parse_int(s.substr(open + 1, s.size() - open - 2));
  if (index < 0) throw ScriptError(s + ": an entry is numbered from 0");
  return {s.substr(0, open), index};
}

Value list_entry(const Value& v, int index, const std::string& what) {
  return std::visit(
      [&](const auto& x) -> Value {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, ObjectList> || std::is_same_v<T, std::vector<std::string>> ||
                      std::is_same_v<T, std::vector<int>>) {
          // The cast relies on split_index having refused negative numbers.
          if (static_cast<std::size_t>(index) >= x.size()) throw ScriptError(what + ": no such entry");
          return Value(x[static_cast<std::size_t>(index)]);
        } else {
          throw ScriptError(what + ": the field is not a list");
        }
      },
      v);
}
}  // namespace

std::pair<Component*, const FieldInfo*> class_field(Session& s, const std::string& word) {
  // The first dot divides the word: "A.B.c" means field "B.c" of class A.
  const auto dot = word.find('.');
  if (dot == std::string::npos) throw ScriptError("expected CLASS.FIELD, got " + word);
  Component& c = s.live_component(word.substr(0, dot));
  const std::string name = word.substr(dot + 1);
  const FieldInfo* f = find_field(c.class_info(), name);
  if (!f) throw ScriptError(c.class_info().name + " has no field " + name);
  return {&c, f};
}

Value field_value(Session& s, const std::string& word) {
  auto [name, index] = split_index(word);
  auto [c, f] = class_field(s, name);
  Value v = f->get(*c);
  return index < 0 ? v : list_entry(v, index, word);
}

const FieldInfo* find_field(const ClassInfo& info, std::string_view name) { return find_folded(info.fields, name); }
const OpInfo* find_op(const ClassInfo& info, std::string_view name) { return find_folded(info.ops, name); }

Value value_like(const Value& like, const std::string& word) {
  if (std::holds_alternative<bool>(like)) return parse_bool(word);
  if (std::holds_alternative<int>(like)) return parse_int(word);
  if (std::holds_alternative<float>(like)) return parse_float(word);
  return word;
}

Value value_of_kind(ArgKind kind, const std::string& word) {
  switch (kind) {
    case ArgKind::None: return {};
    case ArgKind::Bool: return parse_bool(word);
    case ArgKind::Int: return parse_int(word);
    case ArgKind::Float: return parse_float(word);
    case ArgKind::Text: return word;
  }
  return {};
}

bool value_matches(const Value& v, const std::string& word, float tolerance) {
  // Only the words "true" and "false" match here, although parse_bool also takes 1 and 0.
  if (auto* b = std::get_if<bool>(&v)) return word == (*b ? "true" : "false");
  if (auto* i = std::get_if<int>(&v)) {
    // "2.0" can match the integer 2 this way; parse_int would throw on it.
    if (word.find_first_of(".eE") != std::string::npos) return std::fabs(static_cast<float>(*i) - parse_float(word)) <= tolerance;
    return *i == parse_int(word);
  }
  if (auto* f = std::get_if<float>(&v)) return std::fabs(*f - parse_float(word)) <= tolerance;
  return to_text(v) == word;
}

}  // namespace bl::script
