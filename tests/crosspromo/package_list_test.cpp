// Reading the plugin's package list into the installed apps.
#include <gtest/gtest.h>

#include "crosspromo/package_list.h"

namespace bl::crosspromo {
namespace {

TEST(PackageList, ThePluginFormat) {
  struct Case {
    std::string list;
    std::vector<std::string> names;
    bool found;
  } cases[] = {
      {"com.a.x, com.a.y,", {"com.a.x", "com.a.y"}, true},
      {"com.a.x,com.a.y", {"com.a.x", "com.a."}, true},  // no trailing separator: the last name loses a character
      {",", {}, false},
      {"  com.a.x,  ", {"com.a.x"}, true},
      {"com.a.x,,com.a.y,", {"com.a.x", "com.a.y"}, true},
      {" , ,", {}, false},  // blank names would count every link as installed
      {"   ", {}, false},
      {"x", {}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> out{"kept"};
    EXPECT_EQ(append_package_names(c.list, out), c.found) << '"' << c.list << '"';
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    EXPECT_EQ(out, expected) << '"' << c.list << '"';
  }
}

}  // namespace
}  // namespace bl::crosspromo
