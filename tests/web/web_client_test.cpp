// The web client against a real HTTP server on loopback: limits, schemes, status, reuse.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/web/curl_web_client.h"
#include "support/loopback_server.h"
#include "support/test_app.h"
#include "support/test_images.h"

namespace bl {
namespace {

constexpr std::size_t kCap = 4096;

class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server;
    s.Get("/ok.txt", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    s.Get("/img.png", [](const httplib::Request&, httplib::Response& r) {
      auto png = test::make_png(8, 4);
      r.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("<html><body>Not here</body></html>", "text/html");
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("ftp://127.0.0.1/x"); });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    s.Get("/hop", [this](const httplib::Request&, httplib::Response& r) { r.set_redirect(server.url("/ok.txt")); });
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
        std::string block(1024, 'x');
        for (std::size_t sent = 0; sent < kCap * 10; sent += block.size())
          if (!sink.write(block.data(), block.size())) return false;
        sink.done();
        return true;
      });
    });
    // Declares a length under the cap and sends ten times the cap.
    s.Get("/short-length", [](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(kCap / 2, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
        std::string body(kCap * 10, 'y');
        sink.write(body.data(), body.size());
        return true;
      });
    });
    // Declares and sends ten times the cap.
    s.Get("/long-length", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(kCap * 10, 'z'), "application/octet-stream");
    });
    s.Get("/drip", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset > 20) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return sink.write("x", 1);
      });
    });
    server.start();
  }

  WebRequestPtr fetch(const std::string& url, WebLimits limits = small()) {
    auto req = client.get(url, limits);
    client.frame_begin();  // headless: waits for the transfer
    EXPECT_TRUE(req->done()) << url;
    return req;
  }
  static WebLimits small() {
    WebLimits l;
    l.max_bytes = kCap;
    return l;
  }

  test::LoopbackServer server;
  CurlWebClient client{true};
};

TEST_F(WebClientTest, CompletesInTheNextFrameWithBodyAndStatus) {
  auto req = client.get(server.url("/ok.txt"), small());
  EXPECT_FALSE(req->done());
  client.frame_begin();
  ASSERT_TRUE(req->ok()) << req->error();
  EXPECT_EQ(req->text(), "hello");
  EXPECT_EQ(req->status(), 200);
  EXPECT_FALSE(req->texture());
}

TEST_F(WebClientTest, ImageLimitsDecodeOnTheWorker) {
  auto req = fetch(server.url("/img.png"), WebLimits::image());
  ASSERT_TRUE(req->ok()) << req->error();
  ASSERT_TRUE(req->texture());
  EXPECT_EQ(req->texture()->width, 8);
  EXPECT_EQ(req->texture()->height, 4);
  EXPECT_FALSE(req->bytes().empty());
}

// A decoded image is saved by the client; a body that does not decode is not; a save that
// fails leaves the request's result whole and says why. Two saves of one file at once both land.
TEST_F(WebClientTest, ImagesAskedToBeSavedAreWrittenBesideTheDecode) {
  namespace fs = std::filesystem;
  test::TempDir root;  // the cache folder sits inside it, so a name that climbs out lands in it
  const fs::path cache = root.path() / "cache";
  fs::create_directories(cache);
  auto saving = [&](const std::string& name) {
    WebLimits l = WebLimits::image();
    l.file_step = WebLimits::FileStep::Write;
    l.file_dir = cache;
    l.file_name = name;
    return l;
  };
  auto a = client.get(server.url("/img.png"), saving("a.png"));
  auto twin = client.get(server.url("/img.png"), saving("a.png"));
  auto text = client.get(server.url("/ok.txt"), saving("b.png"));
  client.frame_begin();
  for (const auto& req : {a, twin}) {
    ASSERT_TRUE(req->ok() && req->texture()) << req->error();
    EXPECT_EQ(req->file_error(), "");
  }
  std::ifstream in(cache / "a.png", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, std::string(a->bytes().begin(), a->bytes().end()));
  EXPECT_FALSE(fs::exists(cache / "b.png")) << "not an image: nothing saved";
  EXPECT_EQ(text->file_error(), "");

  fs::create_directories(cache / "c.png" / "inside");  // a folder where the file would go
  auto blocked = fetch(server.url("/img.png"), saving("c.png"));
  EXPECT_TRUE(blocked->ok() && blocked->texture());
  EXPECT_NE(blocked->file_error().find("cannot write"), std::string::npos) << blocked->file_error();
  auto refused = fetch(server.url("/img.png"), saving("../d.png"));
  EXPECT_EQ(refused->file_error(), "file name not allowed");
  EXPECT_FALSE(fs::exists(root.path() / "d.png"));
  // Bodies are written beside their decode: whatever became of them, nothing half-done is left.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cache)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.png", "c.png"}));
}

// A cached image read back is marked used once it decodes, on the client's threads; a file that
// does not decode keeps its time, and one that cannot be marked says why.
TEST_F(WebClientTest, ACachedImageIsMarkedUsedOnceItDecodes) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const auto png = test::make_png(8, 4);
  std::ofstream(dir.path() / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  std::ofstream(dir.path() / "bad.png") << "not an image";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  for (const char* name : {"a.png", "bad.png"}) fs::last_write_time(dir.path() / name, old);
  auto touching = [&](const std::string& name) {
    WebLimits l = WebLimits::image();
    l.allow_file = true;
    l.file_step = WebLimits::FileStep::Touch;
    l.file_dir = dir.path();
    l.file_name = name;
    return l;
  };
  auto good = fetch(file_url(dir.path() / "a.png"), touching("a.png"));
  ASSERT_TRUE(good->ok() && good->texture()) << good->error();
  EXPECT_EQ(good->file_error(), "");
  EXPECT_GT(fs::last_write_time(dir.path() / "a.png"), old + std::chrono::hours(24 * 39));
  auto bad = fetch(file_url(dir.path() / "bad.png"), touching("bad.png"));
  EXPECT_FALSE(bad->texture());
  EXPECT_EQ(fs::last_write_time(dir.path() / "bad.png"), old);
  // The file to mark is given apart from the address read, so a mark that fails shows.
  auto absent = fetch(file_url(dir.path() / "a.png"), touching("gone.png"));
  EXPECT_TRUE(absent->texture());
  EXPECT_NE(absent->file_error(), "");
}

TEST_F(WebClientTest, FollowsAnHttpRedirect) {
  auto req = fetch(server.url("/hop"));
  ASSERT_TRUE(req->ok()) << req->error();
  EXPECT_EQ(req->text(), "hello");
}

// Every hostile answer ends as an error with no more than the cap kept, or within the cap.
TEST_F(WebClientTest, HostileTransfers) {
  EXPECT_EQ(fetch(server.url("/missing"))->status(), 404);
  struct Case {
    const char* path;
    bool fails;
  } cases[] = {
      {"/to-file", true}, {"/to-ftp", true}, {"/loop", true}, {"/chunked", true},
      {"/long-length", true}, {"/missing", true},
      {"/short-length", false},  // last: the bytes it sends beyond its length spoil the connection
  };
  for (const auto& c : cases) {
    auto req = fetch(server.url(c.path));
    EXPECT_EQ(!req->error().empty(), c.fails) << c.path << ": " << req->error();
    EXPECT_LE(req->bytes().size(), kCap) << c.path;
    if (c.fails) {
      EXPECT_TRUE(req->bytes().empty()) << c.path;
    } else {
      EXPECT_EQ(req->bytes().size(), kCap / 2) << "the body ends at the declared length";
    }
  }
}

TEST_F(WebClientTest, ADripEndsAtTheLowSpeedLimit) {
  WebLimits l = small();
  l.low_speed_bytes = 10;
  l.low_speed_seconds = 1;
  auto started = std::chrono::steady_clock::now();
  auto req = fetch(server.url("/drip"), l);
  EXPECT_FALSE(req->error().empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(WebClientTest, SchemesOutsideTheLimitsAreRefusedWithoutATransfer) {
  test::TempDir tmp;
  auto dir = tmp.path();
  std::ofstream(dir / "a b.txt") << "local";
  std::string local = file_url(dir / "a b.txt");

  for (const std::string& url : {std::string("ftp://127.0.0.1/x"), std::string("gopher://x"), local,
                                 std::string("not a url"), std::string("")}) {
    auto req = fetch(url);
    EXPECT_FALSE(req->error().empty()) << url;
  }
  WebLimits files = small();
  files.allow_file = true;
  auto req = fetch(local, files);
  ASSERT_TRUE(req->ok()) << req->error();
  EXPECT_EQ(req->text(), "local");
  EXPECT_FALSE(fetch(file_url(dir / "absent.txt"), files)->error().empty());
}

TEST_F(WebClientTest, ReusesOneConnectionPerHost) {
  std::vector<WebRequestPtr> reqs;
  for (int i = 0; i < 6; ++i) reqs.push_back(client.get(server.url("/ok.txt"), small()));
  client.frame_begin();
  for (auto& r : reqs) EXPECT_TRUE(r->ok()) << r->error();
  fetch(server.url("/img.png"));
  EXPECT_EQ(client.stats().requests, 7u);
  EXPECT_EQ(client.stats().connections, 1u);
}

// With one connection per host, a request waits for the one before it: its timeout counts from
// when it is sent, not from when it was asked for.
TEST_F(WebClientTest, AQueuedRequestsTimeoutCountsFromWhenItIsSent) {
  server.server.Get("/slow-feed", [](const httplib::Request&, httplib::Response& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    r.set_content("feed", "text/plain");
  });
  WebLimits patient = small(), quick = small();
  patient.total_timeout_ms = 5000;
  quick.total_timeout_ms = quick.connect_timeout_ms = 400;
  auto first = client.get(server.url("/slow-feed"), patient);
  auto second = client.get(server.url("/ok.txt"), quick);
  client.frame_begin();
  EXPECT_TRUE(first->ok()) << first->error();
  EXPECT_TRUE(second->ok()) << second->error();
  EXPECT_EQ(client.stats().connections, 1u) << "still one connection for the host";
}

// A FIFO (or a folder) where a cached file should be is refused at once, never opened: opening a
// FIFO would block the web thread until something wrote to it.
TEST_F(WebClientTest, AFileAddressThatIsNotARegularFileIsRefused) {
  test::TempDir tmp;
  const auto fifo = tmp.path() / "b1_1700.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Should the FIFO be opened after all, a writer comes along after a while so that the test
  // fails rather than hangs.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  });
  WebLimits files = WebLimits::image();
  files.allow_file = true;
  for (const auto& path : {fifo, tmp.path()}) {
    auto req = fetch(file_url(path), files);
    EXPECT_NE(req->error().find("not a regular file"), std::string::npos) << req->error();
  }
  done = true;
  writer.join();
}

TEST_F(WebClientTest, DesktopModePublishesWithoutBlocking) {
  CurlWebClient desktop(false);
  auto req = desktop.get(server.url("/drip"), small());
  auto started = std::chrono::steady_clock::now();
  desktop.frame_begin();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  EXPECT_FALSE(req->done());
}

// Quitting never waits on the network: a client that ends while a host name is being looked up
// (a name server that keeps silent for ten seconds) ends at once. The silent name server is
// set for a child process only, in a private mount of the resolver's settings (root only).
TEST(WebClientEnd, EndingDuringAHostNameLookupDoesNotWaitForIt) {
  if (geteuid() != 0) GTEST_SKIP() << "a private resolver configuration needs root";
  test::TempDir dir;
  const auto conf = dir.path() / "resolv.conf";
  std::ofstream(conf) << "nameserver 127.0.0.66\noptions timeout:10 attempts:1\n";
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
      _exit(3);
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    inet_pton(AF_INET, "127.0.0.66", &at.sin_addr);
    if (bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) _exit(4);
    std::chrono::steady_clock::time_point ending;
    {
      CurlWebClient client(false);
      auto request = client.get("http://never-answers.example/feed.json", WebLimits::feed());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the lookup is under way
      ending = std::chrono::steady_clock::now();
    }
    _exit(std::chrono::steady_clock::now() - ending < std::chrono::seconds(1) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the end waited for the lookup; 3, 4: the silent name server could not be set";
}

TEST(LinkChecks, OnlyPlainHttpLinksOpen) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://store.example/details?id=com.a.b", true},
      {"http://store.example/", true},
      {"market://details?id=com.a.b", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"$(id)", false},
      {"https://x/$(id)", true},  // harmless: links never pass through a shell
      {"https://x/a\nb", false},
      {"https://x/a b", false},
      {"-https://x/", false},
      {"https://", false},
      {"https://x/" + std::string(2100, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_link(c.url), c.ok) << c.url;
}

}  // namespace
}  // namespace bl
