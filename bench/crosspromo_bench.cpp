// Cross-promotion: a cold fetch (feed and three images from loopback into an empty cache)
// beside plain libcurl fetching the same four files on one reused handle (with and without
// bare libpng decoding the images), a warm rebuild from
// the memory cache, and frames on the desktop while downloads are in flight.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <png.h>

#include <chrono>
#include <thread>

#include "crosspromo/harness.h"
#include "engine/web/curl_web_client.h"
#include "platform/files.h"
#include "support/test_app.h"

namespace {

using namespace bl;
using namespace bl::test;

// Three screens of one banner each; each image a 400 x 120 PNG.
struct BenchFeed {
  FeedServer server;
  std::vector<std::string> paths{"/ad/1.json", "/img/b1.png", "/img/b2.png", "/img/b3.png"};
  BenchFeed() {
    for (int i = 1; i <= 3; ++i) server.add_png("/img/b" + std::to_string(i) + ".png", i, 400, 120);
    server.set_feed(feed_json({{"s3a", "com.quenta.c", server.url("/img/b3.png?1")},
                               {"s2a", "com.quenta.b", server.url("/img/b2.png?1")},
                               {"s1a", "com.quenta.a", server.url("/img/b1.png?1")}}));
  }
  CrossPromoApp::Setup setup() {
    CrossPromoApp::Setup s;
    s.feed_url = server.feed_url();
    // Only the main set: the backscreen set gets an empty kept document and needs no request.
    s.configure = [](IAS_Manager& m) {
      m.BackscreenRootNode = nlohmann::json{{"slots", nlohmann::json::array()}};
      m.Backscreen_AdLimit = 0;
    };
    return s;
  }
};

BenchFeed& feed() {
  static BenchFeed f;
  return f;
}

void BM_CrossPromoCold(benchmark::State& state) {
  std::uint64_t connections = 0, requests = 0, frames = 0, frames_after_feed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<TempDir>();
    auto app = std::make_unique<CrossPromoApp>(dir->path(), feed().setup());
    state.ResumeTiming();
    while (!app->manager().Main_IASReady) {
      app->frames(1);
      ++frames;
      if (app->manager().MainRootNode) ++frames_after_feed;
    }
    state.PauseTiming();
    if (app->manager().CachedTextures.size() != 3) state.SkipWithError("an image did not load");
    connections += app->app().web().stats().connections;
    requests += app->app().web().stats().requests;
    app.reset();
    dir.reset();
    state.ResumeTiming();
  }
  state.counters["connections"] = benchmark::Counter(static_cast<double>(connections), benchmark::Counter::kAvgIterations);
  state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  // Frames after the one in which the feed arrived, up to the one that made the set ready.
  state.counters["frames_after_feed"] =
      benchmark::Counter(static_cast<double>(frames_after_feed - state.iterations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossPromoCold)->Unit(benchmark::kMicrosecond);

std::size_t collect(char*, std::size_t size, std::size_t n, void* total) {
  *static_cast<std::size_t*>(total) += size * n;
  return size * n;
}

void BM_CurlBaseline(benchmark::State& state) {
  long connections = 0;
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    std::size_t total = 0;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &total);
    for (const auto& path : feed().paths) {
      std::string url = feed().server.url(path);
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_perform(curl);
      long n = 0;
      curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &n);
      connections += n;
    }
    curl_easy_cleanup(curl);
    benchmark::DoNotOptimize(total);
  }
  state.counters["connections"] = benchmark::Counter(static_cast<double>(connections), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CurlBaseline)->Unit(benchmark::kMicrosecond);

std::size_t keep(char* data, std::size_t size, std::size_t n, void* body) {
  static_cast<std::string*>(body)->append(data, size * n);
  return size * n;
}

// The plain serial way: bare libcurl fetching the feed and the three images one after another
// on one handle, and bare libpng decoding each image to RGBA as it arrives.
void BM_CurlAndDecodeBaseline(benchmark::State& state) {
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    std::size_t pixels = 0;
    for (const auto& path : feed().paths) {
      std::string url = feed().server.url(path), body;
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
      curl_easy_perform(curl);
      if (!path.ends_with(".png")) continue;
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, body.data(), body.size())) {
        state.SkipWithError("an image did not decode");
        break;
      }
      image.format = PNG_FORMAT_RGBA;
      std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
      png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
      pixels += rgba.size() / 4;
    }
    curl_easy_cleanup(curl);
    benchmark::DoNotOptimize(pixels);
  }
}
BENCHMARK(BM_CurlAndDecodeBaseline)->Unit(benchmark::kMicrosecond);

// The same four files one after another through the game's web client (headless: each
// completes at the next frame start), without decoding: the client's own cost over libcurl.
void BM_WebClientFourFiles(benchmark::State& state) {
  std::uint64_t connections = 0;
  for (auto _ : state) {
    CurlWebClient client(true);
    WebLimits limits;
    limits.max_bytes = 4u << 20;
    for (const auto& path : feed().paths) {
      auto req = client.get(feed().server.url(path), limits);
      client.frame_begin();
      if (!req->ok()) state.SkipWithError("a request failed");
    }
    connections += client.stats().connections;
  }
  state.counters["connections"] = benchmark::Counter(static_cast<double>(connections), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WebClientFourFiles)->Unit(benchmark::kMicrosecond);

void BM_CrossPromoWarm(benchmark::State& state) {
  TempDir dir;
  CrossPromoApp app(dir.path(), feed().setup());
  while (!app.manager().Main_IASReady) app.frames(1);
  auto requests = app.app().web().stats().requests;
  auto file_ops = DataFiles::operations();
  for (auto _ : state) {
    app.manager().ResetMainBanners();
    app.frames(1);
    if (!app.manager().Main_IASReady) state.SkipWithError("the warm rebuild took more than its frame");
  }
  state.counters["requests"] = static_cast<double>(app.app().web().stats().requests - requests);
  state.counters["file_ops"] = static_cast<double>(DataFiles::operations() - file_ops);
}
BENCHMARK(BM_CrossPromoWarm)->Unit(benchmark::kMicrosecond);

// A desktop frame (the client publishes results without waiting) with N slow downloads in flight.
void BM_DesktopFrameWithDownloads(benchmark::State& state) {
  static LoopbackServer slow;
  static bool started = [] {
    slow.server.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= 64 * 1024) return sink.done(), true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string block(1024, 'x');
        return sink.write(block.data(), block.size());
      });
    });
    slow.start();
    return true;
  }();
  benchmark::DoNotOptimize(started);
  TestApp app;
  app->set_web(std::make_unique<CurlWebClient>(false));
  std::vector<WebRequestPtr> in_flight;
  const auto downloads = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::erase_if(in_flight, [](const WebRequestPtr& r) { return r->done(); });
    while (in_flight.size() < downloads) in_flight.push_back(app->web().get(slow.url("/slow"), WebLimits::image()));
    app->run_frame(1.0f / 60.0f);
  }
}
BENCHMARK(BM_DesktopFrameWithDownloads)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
