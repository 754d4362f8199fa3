// JSON from outside: size and depth are capped before anything is built.
#include <gtest/gtest.h>

#include "platform/json.h"

namespace bl {
namespace {

TEST(ParseJsonLimited, AcceptsOrRefusesWithAReason) {
  JsonLimits limits{64, 4};
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {R"({"slots":[{"a":"b"}]})", true},
      {"[[[[1]]]]", true},
      {"[[[[[1]]]]]", false},                  // five levels
      {R"(["[[[[[[[[", "{{{{{"])", true},      // brackets inside strings do not count
      {R"(["\"[[[[[[[["])", true},              // nor after an escaped quote
      {std::string(70, ' ') + "1", false},     // larger than the cap
      {"{\"a\":", false},
      {"not json", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::string error;
    auto doc = parse_json_limited(c.text, limits, &error);
    EXPECT_EQ(doc.has_value(), c.ok) << c.text;
    EXPECT_EQ(error.empty(), c.ok) << c.text << ": " << error;
  }
}

TEST(ParseJsonLimited, AVeryDeepDocumentIsRefusedWithoutCrashing) {
  std::string deep(200000, '[');
  deep += std::string(200000, ']');
  std::string error;
  EXPECT_FALSE(parse_json_limited(deep, JsonLimits{1u << 20, 32}, &error));
  EXPECT_NE(error.find("deeper"), std::string::npos);
}

}  // namespace
}  // namespace bl
