// Outside input is untrusted: hostile feeds, image addresses, downloads and store links.
#include <gtest/gtest.h>

#include "crosspromo/harness.h"
#include "support/test_app.h"
#include "support/reliability.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// Gives the app bad feeds, image addresses, image data and store links, and checks that each is
// refused without harm to the rest of the set. The helper puts the bad value in screen 2's slot
// between two good ones, and the setup lets the main set load only that screen's image, so image
// log lines and cache entries can be put down to it. The feed is set before each app is built, and
// each case has its own directory, while the server and its hit counts are shared by the cases of
// a test.
class OutsideInput : public ::testing::Test {
 protected:
  void SetUp() override {
    server.add_png("/img/ok.png", 1);
    // The response claims to be a PNG but holds HTML, so only decoding the body can reveal it.
    server.http.server.Get("/img/text.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html>surprise</html>", "image/png");
    });
  }
  // Three screens; screen 2's image address is `img`.
  void feed_with_image(const std::string& img, const std::string& link = store_link("com.quenta.two")) {
    // The slots run from screen 3 down to screen 1, while the main set is in screen order: screen
    // 2 is index 1 in the checks.
    nlohmann::json slots = nlohmann::json::array();
    slots.push_back({{"slotid", "s3a"}, {"adurl", store_link("com.quenta.three")}, {"imgurl", server.url("/img/ok.png")}});
    slots.push_back({{"slotid", "s2a"}, {"adurl", link}, {"imgurl", img}});
    slots.push_back({{"slotid", "s1a"}, {"adurl", store_link("com.quenta.one")}, {"imgurl", server.url("/img/ok.png")}});
    // Writing the feed through the JSON library escapes quotes and line breaks, so a hostile link
    // reaches the app as one intact string.
    server.set_feed(nlohmann::json{{"slots", slots}}.dump());
  }
  CrossPromoApp::Setup setup() {
    CrossPromoApp::Setup s;
    s.feed_url = server.feed_url();
    s.configure = [](IAS_Manager& m) {
      m.includedScreenIDs = {2};  // only screen 2's image loads
      // With a limit of 0 the backscreen set loads no image and adds no refusal of its own to the
      // log.
      m.Backscreen_AdLimit = 0;
    };
    return s;
  }
  std::size_t cache_files() {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir.path() / "files", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  FeedServer server;
  TempDir dir;
};

TEST_F(OutsideInput, FeedImagesComeOnlyOverHttp) {
  for (std::string img : {"file:///etc/passwd", "file:///etc/hostname?1", "ftp://127.0.0.1/a.png", "ok.png",
                          "../../etc/passwd", "javascript:alert(1)", ""}) {
    SCOPED_TRACE(img);
    feed_with_image(img);
    TempDir fresh;
    CrossPromoApp app(fresh.path(), setup());
    // One refused image does not hold up the set.
    ASSERT_TRUE(app.run_until_ready());
    // Width 100 marks the blank placeholder; the server's ordinary images are 4 wide.
    EXPECT_EQ(app.manager().Main_BannerTextures[1]->width, 100) << "the placeholder stays";
    EXPECT_EQ(app.log_count("Cross-promotion image refused"), 1);
    EXPECT_TRUE(app.manager().CachedURLs.empty());
  }
}

// Covers two ways to fail: a path the server does not have, and a successful answer that is no
// image.
TEST_F(OutsideInput, AFailedDownloadIsNeitherCachedNorWrittenAndIsTriedAgain) {
  for (std::string path : {"/img/missing.png?3", "/img/text.png?3"}) {
    SCOPED_TRACE(path);
    feed_with_image(server.url(path));
    TempDir fresh;
    CrossPromoApp app(fresh.path(), setup());
    ASSERT_TRUE(app.run_until_ready());
    auto& m = app.manager();
    EXPECT_EQ(m.Main_BannerTextures[1]->width, 100);
    EXPECT_TRUE(m.CachedURLs.empty());
    // stem() cuts at the last dot, so /img/missing.png?3 gives "missing" and the file looked for
    // is missing_3.png.
    EXPECT_FALSE(fs::exists(fresh.path() / "files" / (fs::path(path).stem().string() + "_3.png")));
    // Counted before the reset, so the extra hit can only come from the new fetch. The query is
    // cut off because hits are counted by path.
    int hits = server.hits(path.substr(0, path.find('?')));
    m.ResetMainBanners();
    app.frames(3);
    EXPECT_EQ(server.hits(path.substr(0, path.find('?'))), hits + 1) << "the next fetch tries again";
  }
}

TEST_F(OutsideInput, BadFeedsEndTheirFetchWithOneLogLine) {
  struct Case {
    const char* name;
    std::string feed;
  } cases[] = {
      {"too large", std::string(2u << 20, ' ') + "{}"},
      {"not JSON", "<html>502 Bad Gateway</html>"},
      {"an array", "[1,2,3]"},
      {"slots not an array", R"({"slots":{"slotid":"s1a"}})"},
      {"too deep", R"({"slots":[)" + std::string(100, '[') + std::string(100, ']') + "]}"},
      {"slot not an object", R"({"slots":[7]})"},
      {"slotid too short", R"({"slots":[{"slotid":"1","adurl":"a=b","imgurl":"http://x/a.png"}]})"},
      {"screen not a digit", R"({"slots":[{"slotid":"sxa","adurl":"a=b","imgurl":"http://x/a.png"}]})"},
      {"screen 0", R"({"slots":[{"slotid":"s0a","adurl":"a=b","imgurl":"http://x/a.png"}]})"},
      {"no imgurl", R"({"slots":[{"slotid":"s1a","adurl":"a=b"}]})"},
      {"adurl a number", R"({"slots":[{"slotid":"s1a","adurl":5,"imgurl":"http://x/a.png"}]})"},
  };
  test::TableReport report("hostile cross-promotion feeds");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    report.begin();
    server.set_feed(c.feed);
    TempDir fresh;
    CrossPromoApp app(fresh.path(), setup());
    // Runs a fixed number of frames, since no case should ever become ready.
    app.frames(10);
    EXPECT_FALSE(app.manager().Main_IASReady);
    EXPECT_FALSE(app.manager().Backscreen_IASReady);
    // A bad feed can be reported under three different texts, depending on where it fails. Their
    // sum being 1 means one of them appeared, once. Only the main set's texts are counted, because
    // the backscreen set fetches the feed for itself.
    EXPECT_EQ(app.log_count("Cross-promotion main feed") + app.log_count("Cross-promotion feed failed (main)") +
                  app.log_count("Cross-promotion feed refused (main)"),
              1);
    report.end();
  }
  // A feed without slots gives a ready main set with no banners.
  server.set_feed("{}");
  TempDir fresh;
  // The same number of frames as in the cases above, so their not being ready is not for lack of
  // time.
  CrossPromoApp app(fresh.path(), setup());
  app.frames(10);
  EXPECT_TRUE(app.manager().Main_IASReady);
  EXPECT_TRUE(app.manager().Main_BannerURLs.empty());
}

TEST_F(OutsideInput, OnlyPlainHttpStoreLinksAreOpened) {
  struct Case {
    std::string link;
    bool opens;
  } cases[] = {
      {store_link("com.quenta.two"), true},
      {"market://details?id=com.quenta.two", false},
      {"$(id)", false},
      {"https://store.example/details?id=com.quenta.two\nrm -rf /", false},
      {"-https://store.example/details?id=com.quenta.two", false},
      {"file:///etc/passwd?id=com.quenta.two", false},
      {"https://store.example/details?id=" + std::string(3000, 'x'), false},
  };
  test::TableReport report("hostile cross-promotion links");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    report.begin();
    // The image is good in each case, so the link alone decides the outcome.
    feed_with_image(server.url("/img/ok.png"), c.link);
    TempDir fresh;
    auto s = setup();
    // The view stands on screen 2 of the main set, whose banner carries the link under test.
    s.views = [](Scene& scene) { add_banner_view(scene, nullptr, "Banner2", 2, false, {0, 0, 400, 120}); };
    CrossPromoApp app(fresh.path(), s);
    app.frames(5);  // (a link without "=" ends the backscreen fetch: only the main set matters)
    ASSERT_TRUE(app.manager().Main_IASReady);
    app.app().scenes().current().find("Banner2")->get_component<Button>()->press();
    // The click is logged whether or not the link is opened, so an empty address below means a
    // refusal and not a missed press.
    EXPECT_TRUE(app.logged("Banner2: I am clicked."));
    // An accepted link has to be opened unchanged. The app is new for each case, so a refused one
    // leaves the address empty.
    EXPECT_EQ(app.app().last_opened_url(), c.opens ? c.link : "");
    report.end();
  }
}

}  // namespace
}  // namespace bl::test
