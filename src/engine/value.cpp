/*
 * Turns a Value into text for reading: std::visit picks the overload for the type it holds, and
 * the list types share one joining template. Strings are neither quoted nor escaped, so a list
 * holding "a, b" reads the same as one holding "a" and "b".
 */
#include "platform/value.h"

#include <cstdio>

#include "platform/object.h"

namespace bl {

namespace {
std::string float_text(float f) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 gives 0.5, 1234567 gives
  // 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
  return buf;
}

template <class List, class F>
std::string list_text(const List& list, F each) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + each(list[i]);
  return out + "]";
}

// Serves single objects and list elements alike, so a null inside a list also reads "null".
std::string object_text(const GameObject* o) { return o ? o->name() : "null"; }
}  // namespace

std::string to_text(const Value& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return float_text(f); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(GameObject* o) const { return object_text(o); }
    std::string operator()(const ObjectList& l) const { return list_text(l, object_text); }
    std::string operator()(const std::vector<std::string>& l) const {
      return list_text(l, [](const std::string& s) { return s; });
    }
    std::string operator()(const std::vector<int>& l) const {
      return list_text(l, [](int i) { return std::to_string(i); });
    }
  };
  return std::visit(Visitor{}, v);
}

}  // namespace bl
