// The banner image cache: file names and stamps across app starts, corrupt files, the 30-day
// clean-up, and a warm rebuild that touches neither the network nor the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "crosspromo/harness.h"
#include "platform/files.h"
#include "platform/web.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// Runs the cross-promotion app against a loopback server and checks what ends up in memory, on
// disk and in the server's request counts. The server and the temporary directory belong to the
// fixture and outlive the apps, so a second app built on the same directory acts as a restart: its
// memory is new, the files remain. The feed is published before an app starts, and a test that
// changes the stamp or an image has to do so before constructing the app that should see it.
class ImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b1", "b2", "b3"}) server.add_png(std::string("/img/") + name + ".png", name[1]);
    use_stamp("1700");
  }
  // One screen with banner b1 (at `stamp`), and b2, b3 for the backscreen set.
  void use_stamp(const std::string& stamp) {
    // An empty stamp leaves out the question mark as well, so the address is bare; "1700" gives
    // /img/b1.png?1700.
    std::string b1 = server.url("/img/b1.png") + (stamp.empty() ? "" : "?" + stamp);
    server.set_feed(feed_json({{"s3a", "com.quenta.three", server.url("/img/b3.png?5")},
                               {"s2a", "com.quenta.two", server.url("/img/b2.png?5")},
                               {"s1a", "com.quenta.one", b1}}));
  }
  CrossPromoApp::Setup setup() {
    CrossPromoApp::Setup s;
    s.feed_url = server.feed_url();
    // Limits the main set's image loading to screen 1, whose banner is b1.
    s.configure = [](IAS_Manager& m) { m.includedScreenIDs = {1}; };
    return s;
  }
  fs::path cache() const { return dir.path() / "files"; }
  // Sets the write time back from the present, so a larger age means an older file. It uses the
  // file clock because last_write_time takes no other.
  static void set_age(const fs::path& p, std::chrono::seconds age) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - age);
  }
  static std::chrono::seconds age_of(const fs::path& p) {
    return std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - fs::last_write_time(p));
  }

  FeedServer server;
  TempDir dir;
};

// Four starts share one directory: stamp 1700, 1700 again, 1800, then none. The inner braces
// destroy each app before the next is built, so whatever carries over comes from the files.
TEST_F(ImageCache, StampsNameTheFilesAcrossAppStarts) {
  const std::string key = server.url("/img/b1.png");
  {
    CrossPromoApp app(dir.path(), setup());
    ASSERT_TRUE(app.run_until_ready());
    EXPECT_EQ(server.hits("/img/b1.png"), 1);
    // hits() counts by path without the query, so the stamp can only be checked in the list of
    // whole request addresses.
    EXPECT_NE(std::find(server.requests().begin(), server.requests().end(), "/img/b1.png?1700"), server.requests().end())
        << "downloaded from the whole address";
    ASSERT_TRUE(fs::exists(cache() / "b1_1700.png"));
    // The tables are keyed by the address without its query and hold the stamp as the value, so an
    // image has one entry whatever its stamp.
    EXPECT_EQ(app.manager().CachedURLs.at(key), 1700);
    EXPECT_EQ(app.manager().CachedTextures.at(key)->rgba, app.manager().Main_BannerTextures[0]->rgba);
  }
  // Ten days is short of the thirty-day limit, so the file survives, yet far enough from 60
  // seconds to show below that the second start renewed its time.
  set_age(cache() / "b1_1700.png", std::chrono::hours(24 * 10));
  {
    CrossPromoApp app(dir.path(), setup());
    ASSERT_TRUE(app.run_until_ready());
    EXPECT_EQ(server.hits("/img/b1.png"), 1) << "read from the cache file";
    EXPECT_LT(age_of(cache() / "b1_1700.png"), std::chrono::seconds(60)) << "its last use is now";
    EXPECT_EQ(app.manager().Main_BannerTextures[0]->width, 4);
  }
  use_stamp("1800");
  {
    CrossPromoApp app(dir.path(), setup());
    ASSERT_TRUE(app.run_until_ready());
    // The count goes from 1 to 2 because no file is named for stamp 1800 yet, although the 1700
    // file is still there.
    EXPECT_EQ(server.hits("/img/b1.png"), 2);
    EXPECT_TRUE(fs::exists(cache() / "b1_1800.png"));
    EXPECT_TRUE(fs::exists(cache() / "b1_1700.png")) << "left for the clean-up";
  }
  use_stamp("");
  {
    CrossPromoApp app(dir.path(), setup());
    ASSERT_TRUE(app.run_until_ready());
    // An address without a stamp is filed under stamp 0.
    EXPECT_TRUE(fs::exists(cache() / "b1_0.png"));
  }
}

TEST_F(ImageCache, ACorruptCacheFileIsReplacedByADownload) {
  // The folder has to exist first: ofstream creates no directories, and the write would fail
  // without a sign.
  fs::create_directories(cache());
  // The temporary stream closes at the end of the statement, so the text is on disk before the app
  // starts. The name is exactly the one the loader looks for.
  std::ofstream(cache() / "b1_1700.png") << "not an image";
  CrossPromoApp app(dir.path(), setup());
  ASSERT_TRUE(app.run_until_ready());
  // Both sets show b1 and load it side by side, so each may download it once.
  EXPECT_GE(server.hits("/img/b1.png"), 1);
  ASSERT_TRUE(app.manager().Main_BannerTextures[0]);
  EXPECT_EQ(app.manager().Main_BannerTextures[0]->width, 4);
  // Reads the file itself, since a good texture in memory would not prove that the bad file was
  // overwritten.
  std::ifstream in(cache() / "b1_1700.png", std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  // These are the first four bytes of the PNG signature. The hex escape ends at P, which is no hex
  // digit.
  EXPECT_EQ(head, "\x89PNG");
}

// A banner whose cache file cannot be written ends the fetch with one log line: the set stays
// not ready and the banner is not kept, so the next fetch tries again.
TEST_F(ImageCache, ACacheFileThatCannotBeWrittenEndsTheFetch) {
  struct Case {
    const char* name;
    // Root ignores permission bits, so a read-only folder does not stop it. A folder in the file's
    // place blocks every user.
    bool root_writes_anyway;
    std::function<void(const fs::path& cache)> block, unblock;
  };
  const Case cases[] = {
      {"a folder in the file's place", false,
       [](const fs::path& c) { fs::create_directories(c / "b1_1700.png" / "inside"); },
       [](const fs::path& c) { fs::remove_all(c / "b1_1700.png"); }},
      {"a read-only cache folder", true,
       [](const fs::path& c) {
         // The folder is created before its write permission goes. Read and execute stay, so
         // looking for the file still works and only writing fails.
         fs::create_directories(c);
         fs::permissions(c, fs::perms::owner_read | fs::perms::owner_exec);
       },
       [](const fs::path& c) { fs::permissions(c, fs::perms::owner_all); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root_writes_anyway && geteuid() == 0) continue;
    // A directory for each case keeps one case's obstacle and files out of the next.
    TempDir scratch;
    const fs::path files = scratch.path() / "files";
    c.block(files);
    CrossPromoApp::Setup s = setup();
    // Replaces the fixture's configuration. An empty backscreen document already in place and a
    // limit of 0 keep the backscreen set away from b1, so the single log line counted below comes
    // from the main set.
    s.configure = [](IAS_Manager& m) {
      m.includedScreenIDs = {1};
      m.BackscreenRootNode = nlohmann::json{{"slots", nlohmann::json::array()}};
      m.Backscreen_AdLimit = 0;
    };
    {
      CrossPromoApp app(scratch.path(), s);
      // A fixed number of frames, because the set is not expected to become ready. Ten also give a
      // repeated attempt time to show up as a second log line.
      app.frames(10);
      EXPECT_FALSE(app.manager().Main_IASReady);
      EXPECT_EQ(app.log_count("Cross-promotion cache file cannot be written: "), 1);
      EXPECT_FALSE(app.manager().CachedURLs.count(server.url("/img/b1.png")));
    }
    c.unblock(files);
    CrossPromoApp app(scratch.path(), s);
    ASSERT_TRUE(app.run_until_ready());
    EXPECT_TRUE(fs::is_regular_file(files / "b1_1700.png")) << "written once it can be";
  }
}

// Checks both sides of the limit: a file aged exactly 2,592,000 seconds (30 x 24 x 3600) goes, and
// one a second younger stays.
TEST_F(ImageCache, TheCleanUpDeletesFilesUnusedForThirtyDays) {
  fs::create_directories(cache());
  const auto thirty_days = std::chrono::seconds(2'592'000);
  // Files are written before their ages are set, as writing renews the time. The content "x" is no
  // image, so b1_1700.png has to be downloaded again at this start.
  for (const char* f : {"old.png", "almost.png", "b1_1700.png"}) std::ofstream(cache() / f) << "x";
  set_age(cache() / "old.png", thirty_days);
  set_age(cache() / "almost.png", thirty_days - std::chrono::seconds(1));
  set_age(cache() / "b1_1700.png", thirty_days + std::chrono::hours(1));  // but used at this start
  fs::create_directories(cache() / "sub");
  // At sixty days the folder is well past the limit, so only being a folder keeps it.
  set_age(cache() / "sub", thirty_days * 2);
  CrossPromoApp app(dir.path(), setup());
  ASSERT_TRUE(app.run_until_ready());
  EXPECT_TRUE(app.manager().CacheCleanedThisSession);
  EXPECT_FALSE(fs::exists(cache() / "old.png"));
  EXPECT_TRUE(fs::exists(cache() / "almost.png"));
  EXPECT_TRUE(fs::exists(cache() / "b1_1800.png") || fs::exists(cache() / "b1_1700.png"));
  EXPECT_TRUE(fs::exists(cache() / "sub")) << "only files directly in the directory";
}

TEST_F(ImageCache, AWarmRebuildMakesNoRequestAndTouchesNoFile) {
  CrossPromoApp app(dir.path(), setup());
  ASSERT_TRUE(app.run_until_ready());
  auto& m = app.manager();
  // The counters are read after the first build has finished, so any later difference belongs to
  // the rebuild.
  auto requests = app.app().web().stats().requests;
  auto file_ops = DataFiles::operations();
  int hits = server.total_hits();
  m.ResetMainBanners();
  // A single frame is enough only if the feed document and the textures are both still in memory.
  app.frames(1);
  EXPECT_TRUE(m.Main_IASReady) << "ready at the end of the frame it started in";
  EXPECT_EQ(app.app().web().stats().requests, requests);
  EXPECT_EQ(DataFiles::operations(), file_ops);
  EXPECT_EQ(server.total_hits(), hits);
}

// A small file that decodes to a huge texture is refused: banners are held at most 1024 x 1024.
TEST_F(ImageCache, ABannerLargerThanItIsShownIsRefused) {
  // Takes the place of the image from SetUp. Decoded, it needs 2048 x 2048 x 4 bytes, which is 16
  // MiB.
  server.add_png("/img/b1.png", 1, 2048, 2048);
  CrossPromoApp app(dir.path(), setup());
  ASSERT_TRUE(app.run_until_ready());
  // The set becomes ready in spite of the refusal. The entry may be null, which counts as width 0
  // below.
  const TexturePtr& shown = app.manager().Main_BannerTextures.at(0);
  EXPECT_LE(shown ? shown->width : 0, 1024);
  EXPECT_FALSE(app.manager().CachedTextures.count(server.url("/img/b1.png")));
  const auto lines = app.app().log().lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("within 1024 x 1024") != std::string::npos; }));
}

// Decoded banners kept in memory stay under their cap, the oldest dropped first.
TEST_F(ImageCache, DecodedBannersInMemoryAreCappedOldestFirst) {
  CrossPromoApp app(dir.path(), setup());
  auto& m = app.manager();
  // Both tables are emptied together, so the counts at the end cover only the banners added here.
  m.CachedTextures.clear();
  m.CachedURLs.clear();
  // Each texture takes 1024 x 1024 x 4 bytes, or 4 MiB. Ten would need 40 MiB; the eight expected
  // to stay need 32 MiB, so b0 and b1 go.
  for (int i = 0; i < 10; ++i) m.SetCachedTexture("http://h/b" + std::to_string(i) + ".png", 1, make_blank_texture(1024, 1024));
  std::size_t bytes = 0;
  for (const auto& [url, t] : m.CachedTextures) bytes += t->rgba.size();
  EXPECT_LE(bytes, IAS_Manager::kCachedTextureBytes);
  EXPECT_EQ(m.CachedTextures.size(), 8u);
  EXPECT_FALSE(m.CachedTextures.count("http://h/b0.png")) << "the oldest goes first";
  EXPECT_TRUE(m.CachedTextures.count("http://h/b9.png"));
  EXPECT_EQ(m.CachedURLs.size(), m.CachedTextures.size()) << "a dropped banner is loaded again when next shown";
}

// Three screens, each image a different width so a banner shows which image it got.
TEST_F(ImageCache, ASetsImagesAreFetchedTogetherAndTakenInBannerOrder) {
  for (int i = 1; i <= 3; ++i) server.add_png("/img/w" + std::to_string(i) + ".png", i, 10 * i, 2);
  server.set_feed(feed_json({{"s3a", "com.quenta.c", server.url("/img/w3.png?1")},
                             {"s2a", "com.quenta.b", server.url("/img/w2.png?1")},
                             {"s1a", "com.quenta.a", server.url("/img/w1.png?1")}}));
  CrossPromoApp::Setup s;
  s.feed_url = server.feed_url();
  s.configure = [](IAS_Manager& m) {
    m.BackscreenRootNode = nlohmann::json{{"slots", nlohmann::json::array()}};
    m.Backscreen_AdLimit = 0;
  };
  CrossPromoApp app(dir.path(), s);
  auto& m = app.manager();
  int frames_with_feed = 0;
  // Steps one frame at a time to count them; 30 only bounds the loop if the set never gets ready.
  for (int i = 0; i < 30 && !m.Main_IASReady; ++i) {
    app.frames(1);
    // Counts from the frame in which the feed document is in place. Loading the images one after
    // another would take more than two.
    if (m.MainRootNode) ++frames_with_feed;
  }
  ASSERT_TRUE(m.Main_IASReady);
  EXPECT_EQ(frames_with_feed, 2) << "the images arrive together in the frame after the feed";
  ASSERT_EQ(m.Main_BannerTextures.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& url = m.Main_BannerImageURLs[i];
    // "/img/w" has six characters, so the digit follows at offset 6: w2 gives 10 x 2 = 20.
    const int width = 10 * (url[url.find("/img/w") + 6] - '0');
    EXPECT_EQ(m.Main_BannerTextures[i]->width, width) << "banner " << i << " shows its own image, " << url;
  }
  EXPECT_EQ(server.total_hits(), 4) << "the feed and each image once";
}

}  // namespace
}  // namespace bl::test
