#pragma once
// A value of a public field or an argument of a named operation, as scripts and scene data see it.
#include <string>
#include <variant>
#include <vector>

namespace bl {

class GameObject;
using ObjectList = std::vector<GameObject*>;

using Value = std::variant<std::monostate, bool, int, float, std::string, GameObject*, ObjectList,
                           std::vector<std::string>, std::vector<int>>;

// Text form used by debug dumps and script messages ("true", "3", "0.5", an object's name...).
std::string to_text(const Value& v);

}  // namespace bl
