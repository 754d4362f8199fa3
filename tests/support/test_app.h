#pragma once
// A headless app on a temporary data directory for tests, with scene 0 built by the test.
#include <filesystem>
#include <memory>

#include "engine/app.h"
#include "platform/scene.h"

namespace bl::test {

// A fresh folder, removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestApp {
 public:
  // Scene 0 is `scene` (empty when not given); the app is started.
  explicit TestApp(SceneBuilder scene = {});
  App& operator*() { return *app_; }
  App* operator->() { return app_.get(); }
  Scene& scene() { return app_->scenes().current(); }
  void frames(int n, float dt = 1.0f / 60.0f);
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<App> app_;
};

}  // namespace bl::test
