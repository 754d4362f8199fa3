// The web client's worker thread against the main thread: many requests at once, results taken
// while transfers run, and a client that ends with transfers still in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/web/curl_web_client.h"
#include "support/loopback_server.h"
#include "support/test_images.h"

namespace bl {
namespace {

class WebClientThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    auto png = test::make_png(16, 16);
    server.server.Get("/img.png", [png](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 8) return sink.done(), true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return sink.write("x", 1);
      });
    });
    server.start();
  }
  test::LoopbackServer server;
};

TEST_F(WebClientThreads, ResultsArriveWhileTheMainThreadKeepsPolling) {
  CurlWebClient client(false);
  std::vector<WebRequestPtr> requests;
  for (int i = 0; i < 40; ++i) requests.push_back(client.get(server.url("/img.png"), WebLimits::image()));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto all_done = [&] {
    for (auto& r : requests)
      if (!r->done()) return false;
    return true;
  };
  while (!all_done() && std::chrono::steady_clock::now() < deadline) {
    client.frame_begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& r : requests) {
    ASSERT_TRUE(r->ok()) << r->error();
    ASSERT_TRUE(r->texture());
  }
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(WebClientThreads, EndingWithTransfersInFlightIsClean) {
  for (int round = 0; round < 3; ++round) {
    CurlWebClient client(false);
    std::vector<WebRequestPtr> kept;
    for (int i = 0; i < 5; ++i) kept.push_back(client.get(server.url("/slow"), WebLimits::feed()));
    client.get(server.url("/slow"), WebLimits::feed());  // dropped at once: its result goes nowhere
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client.frame_begin();
  }
}

// Banners decoded on the web thread and textures made on the main thread at the same time
// never share an id (a shared id would show the wrong banner).
TEST(TextureIds, StayUniqueAcrossThreads) {
  constexpr int per_thread = 20000;
  std::vector<std::uint64_t> worker_ids(per_thread), main_ids(per_thread);
  std::thread worker([&] {
    for (auto& id : worker_ids) id = Texture().id;
  });
  for (auto& id : main_ids) id = make_blank_texture(1, 1)->id;
  worker.join();
  std::set<std::uint64_t> all(worker_ids.begin(), worker_ids.end());
  all.insert(main_ids.begin(), main_ids.end());
  EXPECT_EQ(all.size(), 2u * per_thread);
}

}  // namespace
}  // namespace bl
