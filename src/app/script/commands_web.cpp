// The script commands of the network side: a loopback feed server, file ages in the banner
// cache and the packages the Android bridge reports as installed.
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/script/commands.h"
#include "crosspromo/cross_promotion.h"
#include "crosspromo/ias_manager.h"
#include "engine/app.h"
#include "packages/android/desktop_android_bridge.h"
#include "platform/scene.h"

namespace bl::script {

namespace {
namespace fs = std::filesystem;

// The match is exact and case-sensitive: "a.json" is text, "a.JSON" is not. The answer also
// decides whether `serve` replaces placeholders in the file.
bool is_text(const fs::path& p) {
  static const char* exts[] = {".json", ".txt", ".html", ".xml"};
  for (const char* e : exts)
    if (p.extension() == e) return true;
  return false;
}

// .json is tested before is_text, which would match it too and send it as text/plain.
const char* content_type(const fs::path& p) {
  auto ext = p.extension();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (is_text(p)) return "text/plain";
  return "application/octet-stream";
}

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced again
// and the loop ends. `from` must not be empty, as an empty string is found at every position.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Serves the files under one folder on a free loopback port until the script ends.
class ScriptServer {
 public:
  // The root is stored resolved because `serve` compares it, part by part, with resolved file
  // paths.
  ScriptServer(fs::path root, std::string data_dir) : root_(fs::weakly_canonical(root)), data_(std::move(data_dir)) {
    server_.set_keep_alive_max_count(100000);
    server_.set_tcp_nodelay(true);
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    // Binding comes before the thread starts, so the port is known, and a failure thrown, while no
    // thread needs joining.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw ScriptError("serve: no free port on loopback");
    // The constructor waits until the server runs: a stop() that came earlier would have no
    // effect, and the join in the destructor would then hang.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes the listening call return, so the join can end. The thread uses the other members
  // and must be gone before they are.
  ~ScriptServer() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  // A file is served only if its resolved path starts with all parts of the root. With root
  // /s/web, a request that resolves to /s/x or /s/web2/x differs at "web" and gets a 404.
  void serve(const httplib::Request& req, httplib::Response& res) {
    // relative_path drops a leading slash; joining an absolute path would replace the root.
    fs::path file = fs::weakly_canonical(root_ / fs::path(req.matches[1].str()).relative_path());
    auto [end, _] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    std::error_code ec;
    if (end != root_.end() || !fs::is_regular_file(file, ec)) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream body;
    body << in.rdbuf();
    std::string content = body.str();
    // Placeholders are filled in on each request, in text files only, so images keep their exact
    // bytes.
    if (is_text(file)) {
      replace_all(content, "{serve}", base());
      replace_all(content, "{data}", data_);
    }
    res.set_content(std::move(content), content_type(file));
  }

  fs::path root_;
  std::string data_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};
// Scene 9, "PromoTest": a cross-promotion manager (every rotation switch on) with views for
// main banners 1 to 3 and backscreen banner 1, for scripts that need banners without a menu.
void build_promo_test_scene(Scene& scene) {
  auto& manager = add_cross_promotion(scene);
  manager.isAd1 = manager.isAd2 = manager.isAd3 = true;
  // The second coordinate is 40, 180 and 320 for banners 1, 2 and 3.
  for (int i = 1; i <= 3; ++i)
    add_banner_view(scene, nullptr, "PromoMain" + std::to_string(i), i, false, {40.0f, 40.0f + 140.0f * (i - 1), 400, 120});
  add_banner_view(scene, nullptr, "PromoBack1", 1, true, {840, 40, 400, 120});
}
}  // namespace

void register_web_commands(Commands& c) {
  c.add({"promo scene", 0, 0, true, [](Session& s, const Args&) {
           // Going through configure registers the scene again on each app that a restart or crash
           // makes.
           s.configure("promo scene", [](App& app) { app.scenes().register_scene(9, "PromoTest", build_promo_test_scene); });
         }});
  c.add({"serve", 1, 1, true, [](Session& s, const Args& a) {
           fs::path dir = a[0];
           // A relative folder counts from the script's own folder, not from the working
           // directory.
           if (dir.is_relative()) dir = fs::path(s.file()).parent_path() / dir;
           if (!fs::is_directory(dir)) throw ScriptError("serve: no folder " + dir.string());
           dir = s.checked_path(dir, "serve");
           // The {data} text is fixed here, when the command runs.
           auto server = std::make_shared<ScriptServer>(dir, s.persistent_path("").lexically_normal().string());
           s.set_variable("serve", server->base());
           // The session must hold the server: otherwise the last owner would go at the end of
           // this command and the destructor would stop it.
           s.keep(server);
         }});
  // Sets the file's modification time to SECONDS ago, creating an empty file first if there is
  // none. 3600 dates it one hour back; a negative number dates it ahead.
  c.add({"age", 2, 2, true, [](Session& s, const Args& a) {
           fs::path file = s.checked_path(s.persistent_path(a[0]), "age");
           const float seconds = parse_float(a[1]);
           // About 30 years either way: the file clock's range is far wider.
           if (std::fabs(seconds) > 1e9f) throw ScriptError("age: " + a[1] + " s is out of range");
           std::error_code ec;
           // An error here is not reported by itself: last_write_time sets `ec` anew and fails if
           // the file could not be made.
           fs::create_directories(file.parent_path(), ec);
           if (!fs::exists(file, ec)) std::ofstream(file, std::ios::binary);
           auto age = std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(seconds));
           fs::last_write_time(file, fs::file_time_type::clock::now() - age, ec);
           if (ec) throw ScriptError("age: " + file.string() + ": " + ec.message());
         }});
  c.add({"installed", 0, -1, true, [](Session& s, const Args& a) {
           std::vector<std::string> names(a.begin(), a.end());
           // The names are captured by value because the session keeps this function after the
           // command has returned.
           s.configure("installed", [names](App& app) {
             if (auto* bridge = dynamic_cast<DesktopAndroidBridge*>(&app.android())) bridge->set_installed(names);
           });
         }});
}

}  // namespace bl::script
