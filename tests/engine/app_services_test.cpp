// Links for the system browser and the log files, as the app hands them out.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "platform/web.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Checks two services at the edge of the app: which links it passes to the system browser, and how
// the log writes its file. Each link case gets a fresh app, so a refusal must leave the last
// opened link empty. The log tests let each log be destroyed before they read what it wrote to a
// temporary folder.
struct LinkCase {
  const char* url;
  bool opened;
};

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, OnlyPlainWebAddressesOpen) {
  TestApp app;
  const auto& c = GetParam();
  EXPECT_EQ(app->open_url(c.url), c.opened);
  EXPECT_EQ(is_openable_link(c.url), c.opened) << "the cross-promotion's check agrees";
  EXPECT_EQ(app->last_opened_url(), c.opened ? c.url : "");
}

// The scheme matches in any letter case but has to come first, so a leading dash is refused. A
// space or line break refuses the link even after a good start, and so does an empty string.
INSTANTIATE_TEST_SUITE_P(Table, Links,
                         ::testing::Values(LinkCase{"https://example.org/store/apps/details?id=a.b", true},
                                           LinkCase{"http://example.org/", true},
                                           LinkCase{"HTTPS://example.org/", true},
                                           LinkCase{"Http://example.org/", true},
                                           LinkCase{"file:///etc/passwd", false},
                                           LinkCase{"javascript:alert(1)", false},
                                           LinkCase{"-https://example.org", false},
                                           LinkCase{"https://example.org/\n--evil", false},
                                           LinkCase{"https://exa mple.org", false},
                                           LinkCase{"", false}));

// The app accepts one link more than is_openable_link does, and only as an exact match: its own id
// with an x or an argument added is refused.
TEST(Links, TheOnlyOtherLinkIsTheGamesOwnPageInTheSoftwareCentre) {
  TestApp app;
  const std::string own = std::string("appstream:") + BUSLINE_DESKTOP_ID;
  EXPECT_TRUE(app->open_url(own));
  EXPECT_EQ(app->last_opened_url(), own);
  EXPECT_FALSE(is_openable_link(own)) << "a feed's link can never be one";
  for (const std::string& other : {std::string("appstream:org.example.Other"), own + "x", own + " --x"})
    EXPECT_FALSE(app->open_url(other)) << other;
  // Refused links leave the record of the last opened one as it was.
  EXPECT_EQ(app->last_opened_url(), own);
}

TEST(Log, KeepsTheLastThreeFiles) {
  TempDir dir;
  const auto file = dir.path() / "busline.log";
  // Each pass opens the same path anew and shifts the older files up by one, so after four runs
  // the first run's file has dropped off the end.
  for (int run = 1; run <= 4; ++run) {
    EngineLog log({.to_stderr = false, .keep_in_memory = true, .file = file});
    log.line("run " + std::to_string(run));
  }
  auto first_line = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
  };
  EXPECT_EQ(first_line(file), "run 4");
  EXPECT_EQ(first_line(file.string() + ".1"), "run 3");
  EXPECT_EQ(first_line(file.string() + ".2"), "run 2");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".3"));
}

TEST(Log, TheFileCollapsesARunOfEqualLinesAndMemoryKeepsThemAll) {
  TempDir dir;
  const auto file = dir.path() / "busline.log";
  {
    // The last run of c has no different line after it to end it, so the file is read only once
    // the log is destroyed. Seven lines go in: memory holds seven, the file six, with three a's
    // written as one line and a count of 2.
    EngineLog log({.to_stderr = false, .keep_in_memory = true, .file = file});
    for (const char* l : {"a", "a", "a", "b", "b", "c", "c"}) log.line(l);
    EXPECT_EQ(log.line_count(), 7u);
  }
  std::ifstream in(file);
  std::vector<std::string> written;
  for (std::string s; std::getline(in, s);) written.push_back(s);
  EXPECT_EQ(written, (std::vector<std::string>{"a", "... repeated 2 times", "b", "... repeated 1 time", "c",
                                               "... repeated 1 time"}));
}

}  // namespace
}  // namespace bl::test
