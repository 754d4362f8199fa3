#pragma once
// Reading the Android plugin's package list: names separated by ",", with one extra character
// (the trailing separator) after the last name.
#include <string>
#include <string_view>
#include <vector>

namespace bl::crosspromo {

// Trims the list, drops its last character, splits the rest at "," and appends every piece,
// trimmed, to `out`. Pieces that are empty (or only white space) are left out: an empty name
// would count every link as installed. False when no name was found.
bool append_package_names(std::string_view list, std::vector<std::string>& out);

}  // namespace bl::crosspromo
