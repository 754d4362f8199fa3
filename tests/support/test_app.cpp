/*
 * Gives a test its own temporary directory and an app started on it, which then moves on as
 * frames() is called.
 */
#include "support/test_app.h"

#include <stdlib.h>

#include "app/wiring.h"

namespace bl::test {

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/busline-test-XXXXXX";
  // mkdtemp writes the chosen name into pattern itself; on failure path_ stays empty and the
  // destructor removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

TestApp::TestApp(SceneBuilder scene) {
  AppConfig config;
  config.data_dir = dir_.path();
  config.log_to_stderr = false;
  app_ = make_app(std::move(config));
  app_->scenes().register_scene(0, "Test", scene ? std::move(scene) : [](Scene&) {});
  app_->start(0);
}

void TestApp::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) app_->run_frame(dt);
}

}  // namespace bl::test
