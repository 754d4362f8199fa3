// Files in the persistent data directory: allow-listed names only, counted operations.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/files.h"
#include "support/test_app.h"

namespace bl {
namespace {

// Checks the rule for file names and then a file's whole life in a temporary data directory. Names
// are tested without touching the disk; the second test writes, dates, lists and removes a file
// while a shared counter records each operation.
TEST(DataFiles, NamesOutsideTheAllowListAreRefused) {
  for (const char* ok : {"b1_1700.png", "a", "banner-2_0.jpg", "x.y.z"}) EXPECT_TRUE(DataFiles::name_allowed(ok)) << ok;
  // Device names are refused in either case and with an extension. The explicit length of 3 keeps
  // the zero byte inside the string, which would otherwise end at "a".
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../a.png", "a/b", ".hidden", "-rf", "trailing.", "CON", "con.png",
                          "NUL", "COM1.txt", "lpt9", "a b", "a%2f", std::string("a\0b", 3), "\u200fa.png",
                          std::string(129, 'a')})
    EXPECT_FALSE(DataFiles::name_allowed(bad)) << bad;
  EXPECT_TRUE(DataFiles::name_allowed(std::string(128, 'a')));
  EXPECT_TRUE(DataFiles::name_allowed("CONSOLE.png"));
}

TEST(DataFiles, WriteTouchListRemove) {
  test::TempDir tmp;
  DataFiles files(tmp.path() / "files");
  std::vector<std::uint8_t> bytes{1, 2, 3};
  // The counter is static and shared by all DataFiles objects, so only the difference means
  // anything.
  auto before = DataFiles::operations();
  EXPECT_FALSE(files.exists("a.png"));
  ASSERT_TRUE(files.write("a.png", bytes));  // creates the directory
  EXPECT_TRUE(files.exists("a.png"));
  EXPECT_FALSE(files.write("../a.png", bytes));
  auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  ASSERT_TRUE(files.set_last_write("a.png", nullptr, old));
  auto listed = files.list();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "a.png");
  EXPECT_EQ((*listed)[0].last_write, old);
  std::string error;
  EXPECT_FALSE(files.set_last_write("absent.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(files.remove("a.png"));
  EXPECT_TRUE(files.remove("a.png"));  // already gone
  EXPECT_TRUE(files.list()->empty());
  // Two exists, two writes, two set_last_write, two lists and two removes make 10; the refused
  // write and the failed date change count too.
  EXPECT_EQ(DataFiles::operations() - before, 10u);
}

}  // namespace
}  // namespace bl
