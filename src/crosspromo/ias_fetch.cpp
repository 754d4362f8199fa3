// The fetch sequences of IAS_Manager: the feed, the grouping and selection of the main
// banners, the collection and shuffle of the backscreen banners, and the image stage with its
// memory and disk caches.
#include <filesystem>
#include <map>
#include <set>

#include "crosspromo/banner_cache.h"
#include "crosspromo/feed.h"
#include "crosspromo/ias_manager.h"
#include "crosspromo/log_text.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl {

namespace {
constexpr const char* kRerun = "(This is a re-run to include apps already installed)";

WebLimits feed_limits(const std::string& url) {
  WebLimits l = WebLimits::feed();
  l.max_bytes = crosspromo::kFeedMaxBytes;
  l.allow_file = file_url_path(url).has_value();  // the feed address is the game's own setting
  return l;
}
}  // namespace

// One banner image being loaded: the working values of the image stage.
struct IAS_Manager::ImageLoad {
  Set set = Set::Main;
  std::string url;
  std::vector<std::string> URLParts;
  int IASTimeStamp = 0;
  crosspromo::CacheName name;
  std::filesystem::path LocalName;
  bool NeedToRewrite = false;
  bool FileExists = false;
  bool from_memory = false;
  TexturePtr memory_texture;
  WebRequestPtr request;  // none when the address was refused
};

std::optional<nlohmann::json> IAS_Manager::read_feed(const WebRequest& req, const char* which) {
  if (!req.ok()) {
    log(std::string("Cross-promotion feed failed (") + which + "): " + crosspromo::printable(req.url()) + ": " + req.error());
    return std::nullopt;
  }
  std::string error;
  auto doc = crosspromo::parse_feed(req.text(), &error);
  if (!doc) log(std::string("Cross-promotion feed refused (") + which + "): " + error);
  return doc;
}

Routine IAS_Manager::FetchMainBanners(std::vector<bool> SkipInstalledCheck) {
  const bool rerun = !SkipInstalledCheck.empty();
  DebugLog(std::string("Fetching main banners..") + (rerun ? kRerun : ""));
  if (!MainRootNode) {
    auto req = engine().web().get(IAS_AdURL, feed_limits(IAS_AdURL));
    co_await wait_for(req);
    auto doc = read_feed(*req, "main");
    if (!doc) co_return;
    MainRootNode = crosspromo::reverse_slots(*doc);
  }

  crosspromo::MainPassInput in{&*MainRootNode, &InstalledApps, BundleID, SkipInstalledCheck};
  std::string error;
  auto groups = crosspromo::group_slots(in, &error);
  if (!groups) {
    log("Cross-promotion main feed refused: " + error);
    co_return;
  }
  bool any_empty = false;
  for (const auto& g : *groups) {
    SkipInstalledCheck.push_back(g.SlotIDs.empty());
    if (!g.SlotIDs.empty()) continue;
    log("All games in slot installed (Main) Screen ID: " + std::to_string(g.ScreenID));
    any_empty = true;
  }
  // Only a first run asks for a re-run: a screen that stays empty without the installed test
  // (every entry is the game itself) must not start a re-run for ever.
  if (any_empty && !rerun) {
    start_routine(FetchMainBanners(std::move(SkipInstalledCheck)));
    co_return;
  }

  auto& store = engine().store();
  // A screen's rotation position is stored under its number minus 1.
  auto selection = crosspromo::select_banners(
      in, *groups, [&](int screen) { return keys::get_ias_ad_slot(store, screen - 1); },
      [&](int screen, int value) {
        if (switch_on(screen)) keys::set_ias_ad_slot(store, screen - 1, value);
      },
      &error);
  if (!selection) {
    log("Cross-promotion main feed refused: " + error);
    co_return;
  }
  Main_BannerURLs.insert(Main_BannerURLs.end(), selection->urls.begin(), selection->urls.end());
  Main_BannerImageURLs.insert(Main_BannerImageURLs.end(), selection->image_urls.begin(), selection->image_urls.end());
  start_routine(ImageStage(Set::Main));
}

Routine IAS_Manager::FetchBackscreenBanners(bool SkipInstalledCheck) {
  DebugLog(std::string("Fetching backscreen banners..") + (SkipInstalledCheck ? kRerun : ""));
  if (!BackscreenRootNode) {
    auto req = engine().web().get(IAS_AdURL_Backscreen, feed_limits(IAS_AdURL_Backscreen));
    co_await wait_for(req);
    auto doc = read_feed(*req, "backscreen");
    if (!doc) co_return;
    BackscreenRootNode = std::move(doc);
  }

  crosspromo::Selection collected{std::move(Backscreen_BannerURLs), std::move(Backscreen_BannerImageURLs)};
  std::string error;
  bool ok = crosspromo::collect_backscreen(
      *BackscreenRootNode, InstalledApps, SkipInstalledCheck, collected,
      [this](int screen) { log(std::to_string(screen)); }, &error);
  Backscreen_BannerURLs = std::move(collected.urls);
  Backscreen_BannerImageURLs = std::move(collected.image_urls);
  if (!ok) {
    log("Cross-promotion backscreen feed refused: " + error);
    co_return;
  }
  const int n = static_cast<int>(Backscreen_BannerURLs.size());
  if (!SkipInstalledCheck && n < Backscreen_AdLimit) {
    DebugLog("Less than " + std::to_string(Backscreen_AdLimit) + " games in slot installed (Backscreen)");
    start_routine(FetchBackscreenBanners(true));
    co_return;
  }
  for (int k = 0; k < n; ++k) {
    int j = engine().random().range(k, n);
    std::swap(Backscreen_BannerURLs[static_cast<std::size_t>(k)], Backscreen_BannerURLs[static_cast<std::size_t>(j)]);
    std::swap(Backscreen_BannerImageURLs[static_cast<std::size_t>(k)],
              Backscreen_BannerImageURLs[static_cast<std::size_t>(j)]);
  }
  start_routine(ImageStage(Set::Backscreen));
}

// The images are taken in banner order, exactly as one after another would take them; only
// the waiting overlaps. A request that is already done is taken without waiting for a frame.
Routine IAS_Manager::ImageStage(Set set) {
  const bool main = set == Set::Main;
  const auto& image_urls = main ? Main_BannerImageURLs : Backscreen_BannerImageURLs;
  const std::size_t count = main ? Main_BannerURLs.size() : static_cast<std::size_t>(std::max(0, Backscreen_AdLimit));
  std::map<std::size_t, ImageLoad> ahead = begin_images(set, count);
  for (std::size_t i = 0; i < count; ++i) {
    if (main) {
      Main_BannerTextures.push_back(placeholder());
      if (!image_wanted(set, i)) continue;
    } else if (i >= image_urls.size()) {
      co_return;  // fewer apps than banners: the set stays not ready
    }
    auto started = ahead.find(i);
    for (;;) {
      ImageLoad load;
      if (started != ahead.end()) {
        load = std::move(started->second);
        started = ahead.end();  // a retry starts afresh
      } else {
        load = begin_image(set, image_urls[i]);
      }
      if (load.from_memory) {
        store_image(set, i, load.memory_texture);
        break;
      }
      if (!load.request) {
        store_image(set, i, nullptr);
        break;
      }
      if (!load.request->done()) co_await wait_for(load.request);
      TexturePtr tex;
      ImageOutcome outcome = finish_image(load, tex);
      if (outcome == ImageOutcome::Retry) continue;
      if (outcome == ImageOutcome::EndFetch) co_return;
      store_image(set, i, std::move(tex));
      break;
    }
  }
  co_await end_of_frame();
  auto now = static_cast<float>(engine().clock().time());
  if (main) {
    Main_IASReady = true;
    MainLastUpdated = now;
    ++main_builds;
  } else {
    Backscreen_IASReady = true;
    BackscreenLastUpdated = now;
    ++backscreen_builds;
  }
  OnIASComplete();
}

std::map<std::size_t, IAS_Manager::ImageLoad> IAS_Manager::begin_images(Set set, std::size_t count) {
  const auto& image_urls = set == Set::Main ? Main_BannerImageURLs : Backscreen_BannerImageURLs;
  std::map<std::size_t, ImageLoad> started;
  std::set<std::string> keys;
  for (std::size_t i = 0; i < count && i < image_urls.size(); ++i) {
    if (!image_wanted(set, i)) continue;
    const auto parts = crosspromo::split_url_parts(image_urls[i]);
    auto cached = CachedURLs.find(parts[0]);
    // An image in the memory cache, a second banner of the same image, or one the other set
    // has started waits for its turn.
    if (cached != CachedURLs.end() && cached->second == crosspromo::version_stamp(parts)) continue;
    if (!keys.insert(parts[0]).second || !images_ahead_[parts[0]].expired()) continue;
    ImageLoad& load = started.emplace(i, begin_image(set, image_urls[i])).first->second;
    images_ahead_[parts[0]] = load.request;
  }
  std::erase_if(images_ahead_, [](const auto& entry) { return entry.second.expired(); });
  return started;
}

IAS_Manager::ImageLoad IAS_Manager::begin_image(Set set, const std::string& url) {
  const bool main = set == Set::Main;
  ImageLoad load;
  load.set = set;
  load.url = url;
  load.URLParts = crosspromo::split_url_parts(url);
  load.IASTimeStamp = crosspromo::version_stamp(load.URLParts);
  const std::string& key = load.URLParts[0];
  if (!NeedToDownload(key, load.IASTimeStamp)) {
    load.from_memory = true;
    load.memory_texture = CachedTextures[key];
    return load;
  }
  DebugLog((main ? "Re-downloading (main) " : "Re-downloading (backscreen) ") + key);
  const auto& dir = engine().app().persistent_data_dir();
  load.name = crosspromo::cache_name(key, load.IASTimeStamp);
  load.LocalName = dir / load.name.full;
  load.FileExists = !dir.empty() && DataFiles(dir).exists(load.name.full);
  for (const std::string& line : {"Filename: " + load.name.filename, "Filetype: " + load.name.filetype,
                                  "FullFilename: " + load.name.full, "LocalName: " + load.LocalName.string()}) {
    if (main) DebugLog(line);
    else log(line);
  }

  WebLimits limits = WebLimits::image();
  // Where the client marks or writes the cache file, off the frame thread, once it has decoded.
  limits.file_dir = dir;
  limits.file_name = load.name.full;
  if (load.FileExists && UseCaching) {
    limits.allow_file = true;
    limits.file_step = WebLimits::FileStep::Touch;
    load.request = engine().web().get(file_url(load.LocalName), limits);
    return load;
  }
  auto target = image_request_url(set, url);
  if (!target) {
    log("Cross-promotion image refused (only http and https images are fetched): " + crosspromo::printable(url));
    return load;
  }
  DebugLog((main ? "Re-downloading (main) banner from URL: " : "Re-downloading banner from URL: ") + url);
  limits.allow_file = file_url_path(*target).has_value();  // a bundled image beside the bundled feed
  load.NeedToRewrite = !dir.empty();
  if (load.NeedToRewrite) limits.file_step = WebLimits::FileStep::Write;
  load.request = engine().web().get(*target, limits);
  return load;
}

IAS_Manager::ImageOutcome IAS_Manager::finish_image(ImageLoad& load, TexturePtr& out) {
  const std::string label = load.set == Set::Main ? "Main" : "Backscreen";
  const WebRequest& req = *load.request;
  DataFiles files(engine().app().persistent_data_dir());
  std::string error;
  // A cached file that cannot be read or decoded counts as corrupt: it goes, and the banner is
  // downloaded again.
  auto drop_cache_file = [&] {
    if (files.remove(load.name.full, &error)) return ImageOutcome::Retry;
    log("Cross-promotion cache file cannot be deleted: " + error);
    return ImageOutcome::EndFetch;
  };
  if (!req.ok()) {
    DebugLog("IAS Image (" + label + ") Error: " + req.error());
    if (!load.NeedToRewrite && load.FileExists) return drop_cache_file();
    // A failed download is neither written nor kept: the placeholder stays and the next fetch
    // tries again.
    log("Cross-promotion image failed: " + crosspromo::printable(load.url) + ": " + req.error());
    return ImageOutcome::Loaded;
  }
  if (!req.texture()) {
    if (!load.NeedToRewrite && load.FileExists) return drop_cache_file();
    const std::string side = std::to_string(WebLimits::image().max_image_side);
    log("Cross-promotion image is not a PNG or JPEG image within " + side + " x " + side + ": " +
        crosspromo::printable(load.url));
    return ImageOutcome::Loaded;
  }
  if (load.NeedToRewrite) {
    if (!req.file_error().empty()) {
      log("Cross-promotion cache file cannot be written: " + req.file_error());
      return ImageOutcome::EndFetch;
    }
  } else if (load.FileExists && !req.file_error().empty()) {
    DebugLog("IAS Image (" + label + ") File IO Exception with set last write time: " + req.file_error());
  }
  out = req.texture();
  SetCachedTexture(load.URLParts[0], load.IASTimeStamp, out);
  return ImageOutcome::Loaded;
}

}  // namespace bl
