#pragma once
// A feed server on loopback and a headless app whose scene holds a cross-promotion manager
// (and, when asked, banner views), on a data directory that outlives one app, so a second app
// finds the first one's cache.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/headless_front_end.h"
#include "app/wiring.h"
#include "crosspromo/cross_promotion.h"
#include "crosspromo/ias_handler.h"
#include "crosspromo/ias_manager.h"
#include "engine/app.h"
#include "packages/android/desktop_android_bridge.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "support/loopback_server.h"
#include "support/test_images.h"

namespace bl::test {

struct Slot {
  std::string slotid;
  std::string app;  // the package id: the store link is https://store.example/details?id=APP
  std::string img;  // the image address as the feed gives it
};
inline std::string store_link(const std::string& app) { return "https://store.example/details?id=" + app; }

// Feeds are written in the order they are served.
inline std::string feed_json(const std::vector<Slot>& served) {
  nlohmann::json slots = nlohmann::json::array();
  for (const auto& s : served) slots.push_back({{"slotid", s.slotid}, {"adurl", store_link(s.app)}, {"imgurl", s.img}});
  return nlohmann::json{{"slots", slots}}.dump();
}

class FeedServer {
 public:
  FeedServer() {
    http.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      std::string query = req.params.empty() ? "" : "?" + req.params.begin()->first;
      ++hits_[req.path];
      queries_.push_back(req.path + query);
      if (req.path == "/ad/1.json") return res.set_content(feed_, "application/json");
      auto it = files_.find(req.path);
      if (it != files_.end()) return res.set_content(it->second, "image/png");
      res.status = 404;
      res.set_content("<html><body>Not found</body></html>", "text/html");
    });
    http.start();
  }
  void set_feed(std::string text) {
    std::lock_guard lock(mutex_);
    feed_ = std::move(text);
  }
  // Serves a real PNG (its pixels tell images apart) at `path`.
  void add_png(const std::string& path, int seed, int width = 4, int height = 2) {
    auto png = make_png(width, height, static_cast<std::uint8_t>(seed));
    std::lock_guard lock(mutex_);
    files_[path] = std::string(png.begin(), png.end());
  }
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  int total_hits() {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [p, h] : hits_) n += h;
    return n;
  }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return queries_;
  }
  std::string url(const std::string& path) const { return http.url(path); }
  std::string feed_url() const { return url("/ad/1.json"); }

  LoopbackServer http;

 private:
  std::mutex mutex_;
  std::string feed_ = R"({"slots":[]})";
  std::map<std::string, int> hits_;
  std::vector<std::string> queries_;
  std::map<std::string, std::string> files_;
};

// The app of one test: scene 0 holds the manager, configured before its first frame.
class CrossPromoApp {
 public:
  struct Setup {
    std::string feed_url;
    std::vector<std::string> installed;
    std::map<std::string, int> store;
    std::function<void(IAS_Manager&)> configure;
    std::function<void(Scene&)> views;  // banner views and other objects
  };

  CrossPromoApp(const std::filesystem::path& data_dir, Setup setup) {
    AppConfig config;
    config.data_dir = data_dir;
    config.log_to_stderr = false;
    config.log_to_file = false;
    app_ = make_app(std::move(config));
    app_->scenes().register_scene(0, "Test", [setup](Scene& scene) {
      auto& m = add_cross_promotion(scene);
      m.IAS_AdURL = setup.feed_url;
      if (setup.configure) setup.configure(m);
      if (setup.views) setup.views(scene);
    });
    if (auto* bridge = dynamic_cast<DesktopAndroidBridge*>(&app_->android())) bridge->set_installed(setup.installed);
    for (auto& [k, v] : setup.store) app_->store().set_int(k, v);
    app_->start(0);
  }
  ~CrossPromoApp() { app_->shutdown(); }

  App& app() { return *app_; }
  IAS_Manager& manager() { return *IAS_Manager::Instance.get(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app_->run_frame(1.0f / 60.0f);
  }
  // Runs frames until both sets are ready; false when they never become ready.
  bool run_until_ready(int max_frames = 30) {
    for (int i = 0; i < max_frames; ++i) {
      if (IAS_Manager::Instance && manager().Main_IASReady && manager().Backscreen_IASReady) return true;
      frames(1);
    }
    return false;
  }
  bool logged(const std::string& line) const {
    for (const auto& l : app_->log().lines())
      if (l == line) return true;
    return false;
  }
  int log_count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : app_->log().lines()) n += l.starts_with(prefix);
    return n;
  }
  void press_key(Key k) { headless_front_end(*app_)->queue_key(k); }

 private:
  std::unique_ptr<App> app_;
};

}  // namespace bl::test
