#pragma once
// The cross-promotion manager: fetches the feed of the publisher's other apps, leaves out the
// installed ones and builds two banner sets from it, the main banners (one per screen, taking
// turns) and the backscreen banners (a few in random order), with their images from a memory
// cache, a disk cache in the persistent data directory or the network.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/instance.h"
#include "platform/object.h"
#include "platform/texture.h"
#include "platform/web.h"

namespace bl {

class IAS_Manager : public Component {
  BL_COMPONENT(IAS_Manager)
 public:
  // The manager of the current scene, the most recently woken one; null when none is alive.
  static ClassInstance<IAS_Manager> Instance;

  // Settings (scene data).
  std::string BundleID = "com.Marrowind.Vantorial";
  std::string IAS_AdURL;             // the bundled feed unless the scene or --feed-url says otherwise
  std::string IAS_AdURL_Backscreen;  // the same as IAS_AdURL unless set
  std::vector<int> includedScreenIDs;  // screens whose main images load; empty: all
  bool isAd1 = false, isAd2 = false, isAd3 = false, isAd4 = false, isAd5 = false;

  // State.
  int Backscreen_AdLimit = 3;
  bool UseCaching = true;
  std::optional<nlohmann::json> MainRootNode;
  std::optional<nlohmann::json> BackscreenRootNode;
  std::vector<std::string> Main_BannerURLs, Main_BannerImageURLs;
  std::vector<TexturePtr> Main_BannerTextures;
  std::vector<std::string> Backscreen_BannerURLs, Backscreen_BannerImageURLs;
  std::vector<TexturePtr> Backscreen_BannerTextures;
  std::vector<std::string> InstalledApps;
  bool Main_IASReady = false;
  bool Backscreen_IASReady = false;
  float MainLastUpdated = 0.0f;
  float BackscreenLastUpdated = 0.0f;
  std::map<std::string, int> CachedURLs;
  std::map<std::string, TexturePtr> CachedTextures;  // at most kCachedTextureBytes of pixels
  static constexpr std::size_t kCachedTextureBytes = 32u << 20;
  bool CacheCleanedThisSession = false;
  // How many times each set has become ready. While the clock stands still (a dialog that
  // freezes time) the times above cannot tell a rebuild from no change; these can.
  int main_builds = 0;
  int backscreen_builds = 0;

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  // Banner n (1-based) of a set; null / empty outside the set.
  TexturePtr GetAdTexture(int bannerIndex, bool isBackscreen);
  std::string GetAdURL(int bannerIndex, bool isBackscreen);
  void ResetMainBanners();
  void ResetBackscreenBanners();
  void UpdateInstalledPackages();
  void OnIASComplete();
  void CleanOldCacheData();
  bool NeedToDownload(const std::string& URL, int TimeStamp);
  void SetCachedTexture(const std::string& URL, int TimeStamp, TexturePtr DLTexture);
  void DebugLog(const std::string& Message) {}
  void ProcessRequest(std::string URL);

  // The fetch sequences (routines); an empty flag list is a first run.
  Routine FetchMainBanners(std::vector<bool> SkipInstalledCheck);
  Routine FetchBackscreenBanners(bool SkipInstalledCheck);

  // Script views of the texture lists: each banner's texture id (0 for none).
  std::vector<int> main_texture_ids() const;
  std::vector<int> backscreen_texture_ids() const;

 private:
  enum class Set { Main, Backscreen };
  enum class ImageOutcome { Loaded, Retry, EndFetch };
  struct ImageLoad;

  // Steps 6 and 7 of both fetches: every banner's image, then the set becomes ready at the end
  // of the frame.
  Routine ImageStage(Set set);
  // Starts loading one image: from the memory cache, the disk cache or the network.
  ImageLoad begin_image(Set set, const std::string& url);
  // Starts every image of the set the memory cache lacks at once (each address once), by its
  // banner's index, so the transfers and decodes overlap instead of taking a frame each.
  std::map<std::size_t, ImageLoad> begin_images(Set set, std::size_t count);
  // The images started ahead, by address: the other set waits for its turn on these, as it
  // would find them in the memory cache by then.
  std::map<std::string, std::weak_ptr<WebRequest>> images_ahead_;
  // Takes a finished request's image into the caches.
  ImageOutcome finish_image(ImageLoad& load, TexturePtr& out);
  void store_image(Set set, std::size_t i, TexturePtr tex);
  bool image_wanted(Set set, std::size_t i) const;
  std::optional<std::string> image_request_url(Set set, const std::string& url) const;
  std::optional<nlohmann::json> read_feed(const WebRequest& req, const char* which);
  bool switch_on(int screen) const;
  void log(const std::string& line);
  // The blank 100 x 100 placeholder; one shared image, made once (a warm rebuild makes none).
  const TexturePtr& placeholder();

  TexturePtr placeholder_;
  std::vector<std::string> cached_order_;  // keys of CachedTextures, oldest first
};

}  // namespace bl
