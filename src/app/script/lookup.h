#pragma once
// Finding fields and operations of a component's table by a script's spelling: case and
// underscores do not matter, so "CurrentMission" finds "current_mission".
#include <string>
#include <utility>
#include <string_view>

#include "platform/reflect.h"
#include "platform/value.h"

namespace bl {
class Component;
}

namespace bl::script {

class Session;

// "Class.Field": the live component of that class and the field; a ScriptError if either is missing.
std::pair<Component*, const FieldInfo*> class_field(Session& s, const std::string& word);
// "Class.Field" or "Class.Field[i]": the field's value, or entry i of a list field whatever its
// entries hold (objects, numbers, texts).
Value field_value(Session& s, const std::string& word);

const FieldInfo* find_field(const ClassInfo& info, std::string_view name);
const OpInfo* find_op(const ClassInfo& info, std::string_view name);

// A script word as a value of the same kind as `like` (for `set` and operation arguments).
Value value_like(const Value& like, const std::string& word);
Value value_of_kind(ArgKind kind, const std::string& word);
// Whether a field's value reads as the script's word ("true", a number within 0.0001, a text,
// an object's name or "null").
bool value_matches(const Value& v, const std::string& word, float tolerance = 1e-4f);

}  // namespace bl::script
