// Cache keys, version stamps and cache file names.
#include <gtest/gtest.h>

#include <set>

#include "crosspromo/banner_cache.h"
#include "platform/files.h"

namespace bl::crosspromo {
namespace {

// The key is the text before the first "?", and the stamp is the part after it, up to the next
// "?". That part must be a whole number that fits an int: 17a gives 0 rather than 17, and
// 99999999999 is too large and gives 0 as well. Negative stamps are kept.
TEST(BannerCache, KeysAndStamps) {
  struct Case {
    std::string url, key;
    int stamp;
  } cases[] = {
      {"http://h/img/b1.png?1700", "http://h/img/b1.png", 1700},
      {"http://h/img/b1.png", "http://h/img/b1.png", 0},
      {"http://h/b1.png?1800?x", "http://h/b1.png", 1800},
      {"http://h/b1.png?17a", "http://h/b1.png", 0},
      {"http://h/b1.png?", "http://h/b1.png", 0},
      {"http://h/b1.png?/../", "http://h/b1.png", 0},
      {"http://h/b1.png?99999999999", "http://h/b1.png", 0},
      {"http://h/b1.png?-5", "http://h/b1.png", -5},
  };
  for (const auto& c : cases) {
    auto parts = split_url_parts(c.url);
    EXPECT_EQ(parts[0], c.key) << c.url;
    EXPECT_EQ(version_stamp(parts), c.stamp) << c.url;
  }
}

// The last path segment is split at its last dot, and the stamp goes between the halves:
// banner.large and .jpg with stamp 3 give banner.large_3.jpg. An address without slashes is used
// whole.
TEST(BannerCache, PlainNamesAreKept) {
  EXPECT_EQ(cache_name("http://h/img/b1.png", 1700).full, "b1_1700.png");
  EXPECT_EQ(cache_name("http://h/img/b1.png", 0).full, "b1_0.png");
  auto n = cache_name("http://h/banner.large.jpg", 3);
  EXPECT_EQ(n.filename, "banner.large");
  EXPECT_EQ(n.filetype, ".jpg");
  EXPECT_EQ(n.full, "banner.large_3.jpg");
  EXPECT_EQ(cache_name("b2.png", 1).full, "b2_1.png");
}

// Whatever the address holds, the name is one plain file directly in the cache directory.
TEST(BannerCache, HostileNamesStayInsideTheDirectory) {
  // The length 16 is needed to keep the zero byte, since a plain literal would end there. CON and
  // nul are device names on Windows.
  const std::string keys[] = {
      "http://h/../a.png", "http://h/%2e%2e%2f", "http://h/%2e%2e%2fa.png", "http://h/..", "http://h/",
      "http://h/CON.png", "http://h/CON.x.png", "http://h/nul", "http://h/trailing.", "http://h/a.b.",
      std::string("http://h/a\0b.png", 16), "http://h/\u202egnp.exe", "http://h/\u200fb1.png",
      "http://h/" + std::string(300, 'a') + ".png", "http://h/a.png" + std::string(300, 'x'),
      "http://h/-rf.png", "http://h/.hidden", "http://h/a b.png", "http://h/a\\..\\b.png", "http://h/a.p/ng",
  };
  std::set<std::string> names;
  for (const auto& key : keys) {
    auto n = cache_name(key, 7);
    EXPECT_TRUE(DataFiles::name_allowed(n.full)) << "\"" << n.full << "\" from " << key;
    names.insert(n.full);
  }
  // Every key uses stamp 7, so the names can differ only through the address. Two keys cleaned to
  // the same name would make the set smaller, and one banner could then be read as another.
  EXPECT_EQ(names.size(), std::size(keys)) << "different addresses share a cache file";
  // The stamp is a number, so nothing from after the "?" reaches the name.
  EXPECT_EQ(cache_name("http://h/b1.png", version_stamp(split_url_parts("http://h/b1.png?/../"))).full, "b1_0.png");
}

}  // namespace
}  // namespace bl::crosspromo
