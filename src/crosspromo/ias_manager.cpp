/*
 * Keeps two banner sets as parallel lists of link, image address and texture, which are read by a
 * 1-based banner number. At start it settles both feed addresses, reads the installed packages and
 * then launches one fetch routine for each set. A reset works only on a set that is ready: it
 * drops the ready flag, empties the lists and starts that fetch again. Decoded images also sit in
 * a size-capped memory cache keyed by address, which a reset leaves alone. Once both sets are
 * ready, old files in the persistent data directory are cleared out.
 */
#include "crosspromo/ias_manager.h"

#include <algorithm>
#include <chrono>

#include "crosspromo/banner_cache.h"
#include "crosspromo/jar_loader.h"
#include "crosspromo/package_list.h"
#include "platform/app_services.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"

namespace bl {

ClassInstance<IAS_Manager> IAS_Manager::Instance;

BL_REFLECT(IAS_Manager) {
  b.field("BundleID", &IAS_Manager::BundleID)
      .field("IAS_AdURL", &IAS_Manager::IAS_AdURL)
      .field("IAS_AdURL_Backscreen", &IAS_Manager::IAS_AdURL_Backscreen)
      .field("includedScreenIDs", &IAS_Manager::includedScreenIDs)
      .field("isAd1", &IAS_Manager::isAd1)
      .field("isAd2", &IAS_Manager::isAd2)
      .field("isAd3", &IAS_Manager::isAd3)
      .field("isAd4", &IAS_Manager::isAd4)
      .field("isAd5", &IAS_Manager::isAd5)
      .field("Backscreen_AdLimit", &IAS_Manager::Backscreen_AdLimit)
      .field("UseCaching", &IAS_Manager::UseCaching)
      .field("Main_BannerURLs", &IAS_Manager::Main_BannerURLs)
      .field("Main_BannerImageURLs", &IAS_Manager::Main_BannerImageURLs)
      .property("Main_BannerTextures", &IAS_Manager::main_texture_ids)
      .field("Backscreen_BannerURLs", &IAS_Manager::Backscreen_BannerURLs)
      .field("Backscreen_BannerImageURLs", &IAS_Manager::Backscreen_BannerImageURLs)
      .property("Backscreen_BannerTextures", &IAS_Manager::backscreen_texture_ids)
      .field("InstalledApps", &IAS_Manager::InstalledApps)
      .field("Main_IASReady", &IAS_Manager::Main_IASReady)
      .field("Backscreen_IASReady", &IAS_Manager::Backscreen_IASReady)
      .field("MainLastUpdated", &IAS_Manager::MainLastUpdated)
      .field("BackscreenLastUpdated", &IAS_Manager::BackscreenLastUpdated)
      .field("CacheCleanedThisSession", &IAS_Manager::CacheCleanedThisSession)
      .op("ResetMainBanners", &IAS_Manager::ResetMainBanners)
      .op("ResetBackscreenBanners", &IAS_Manager::ResetBackscreenBanners)
      .op("UpdateInstalledPackages", &IAS_Manager::UpdateInstalledPackages)
      .op("OnIASComplete", &IAS_Manager::OnIASComplete)
      .op("CleanOldCacheData", &IAS_Manager::CleanOldCacheData)
      .op("ProcessRequest", &IAS_Manager::ProcessRequest);
}

namespace {
constexpr auto kCacheLifetime = std::chrono::seconds(2'592'000);  // 30 days

std::string bundled_feed_url() {
  return file_url(asset_dir() / "crosspromo" / "ad" / "1.json");
}

// A banner without a texture still gets an entry, 0, so position n - 1 here stays banner n.
std::vector<int> texture_ids(const std::vector<TexturePtr>& list) {
  std::vector<int> ids;
  for (const auto& t : list) ids.push_back(t ? static_cast<int>(t->id) : 0);
  return ids;
}
}  // namespace

void IAS_Manager::awake() { Instance = this; }

void IAS_Manager::on_destroy() {
  Instance.release(this);
}

// The feed-url option beats the scene's addresses and applies to both sets.
void IAS_Manager::start() {
  std::string feed_url = engine().app().option("feed-url");
  if (!feed_url.empty()) {
    IAS_AdURL = IAS_AdURL_Backscreen = feed_url;
  } else {
    if (IAS_AdURL.empty()) IAS_AdURL = bundled_feed_url();
    // Must follow the line above: with both addresses empty, the backscreen set then inherits the
    // bundled feed rather than an empty address.
    if (IAS_AdURL_Backscreen.empty()) IAS_AdURL_Backscreen = IAS_AdURL;
  }
  // Filled before the fetches start, because they leave out installed apps.
  UpdateInstalledPackages();
  start_routine(FetchMainBanners({}));
  start_routine(FetchBackscreenBanners(false));
}

void IAS_Manager::update() {
  // Pressing G while the main set is still being built does nothing, as ResetMainBanners returns
  // until the set is ready.
  if (engine().input().key_down(Key::G)) ResetMainBanners();
}

void IAS_Manager::log(const std::string& line) { engine().log().line(line); }

const TexturePtr& IAS_Manager::placeholder() {
  if (!placeholder_) placeholder_ = make_blank_texture(100, 100);
  return placeholder_;
}

TexturePtr IAS_Manager::GetAdTexture(int bannerIndex, bool isBackscreen) {
  log("GetAdTexture requested! bannerIndex:" + std::to_string(bannerIndex) +
      ", isBackscreen:" + (isBackscreen ? "True" : "False"));
  log("COUNT IS>>>>>>>>>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
  const auto& list = isBackscreen ? Backscreen_BannerTextures : Main_BannerTextures;
  // With three banners, 1 to 3 are valid and 3 reads element 2, while 0 and 4 give null. The test
  // for less than 1 comes first, so the subtraction below cannot wrap round.
  if (bannerIndex < 1 || static_cast<std::size_t>(bannerIndex) > list.size()) return nullptr;
  return list[static_cast<std::size_t>(bannerIndex - 1)];
}

// Returns an empty text for a number outside the set. DebugLog has an empty body, so of the
// messages built here only the first reaches the log.
std::string IAS_Manager::GetAdURL(int bannerIndex, bool isBackscreen) {
  log("BannerIndex>>>>>>>>>>>" + std::to_string(bannerIndex));
  DebugLog("GetAdURL requested! bannerIndex:" + std::to_string(bannerIndex) +
           ", isBackscreen:" + (isBackscreen ? "True" : "False"));
  const auto& list = isBackscreen ? Backscreen_BannerURLs : Main_BannerURLs;
  std::string url;
  if (bannerIndex >= 1 && static_cast<std::size_t>(bannerIndex) <= list.size())
    url = list[static_cast<std::size_t>(bannerIndex - 1)];
  DebugLog("GetAdURL return URL: " + url);
  return url;
}

void IAS_Manager::ResetMainBanners() {
  // The flag is false while a fetch is under way, so this keeps a second fetch from filling the
  // same lists alongside the first.
  if (!Main_IASReady) return;
  Main_IASReady = false;
  Main_BannerURLs.clear();
  Main_BannerImageURLs.clear();
  Main_BannerTextures.clear();
  start_routine(FetchMainBanners({}));
}

void IAS_Manager::ResetBackscreenBanners() {
  if (!Backscreen_IASReady) return;
  Backscreen_IASReady = false;
  Backscreen_BannerURLs.clear();
  Backscreen_BannerImageURLs.clear();
  Backscreen_BannerTextures.clear();
  start_routine(FetchBackscreenBanners(false));
}

// Rebuilds the list from nothing, so an app removed since the last call drops out. An empty
// answer, which is also what an unreachable bridge gives, is passed over silently; the log line
// appears only for a text that holds no name, such as a lone comma.
void IAS_Manager::UpdateInstalledPackages() {
  InstalledApps.clear();
  std::string lists[2] = {JarLoader::GetPackageList(engine(), "com.marrowind."),
                          JarLoader::GetPackageList(engine(), "com.quenta.")};
  for (const auto& list : lists)
    if (!list.empty() && !crosspromo::append_package_names(list, InstalledApps))
      log("Installed package array length was 0");
}

void IAS_Manager::OnIASComplete() {
  UpdateInstalledPackages();
  // When only one set is ready nothing is cleaned yet; the call made after the second one becomes
  // ready does it, once for this manager.
  if (Main_IASReady && Backscreen_IASReady && !CacheCleanedThisSession) CleanOldCacheData();
}

void IAS_Manager::CleanOldCacheData() {
  // Set before any work, so a failed clean-up is not tried again by OnIASComplete.
  CacheCleanedThisSession = true;
  const auto& dir = engine().app().persistent_data_dir();
  if (dir.empty()) return;
  DataFiles files(dir);
  std::string error;
  auto listed = files.list(&error);
  if (!listed) {
    log("Cross-promotion cache clean-up failed: " + error);
    return;
  }
  auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& f : *listed) {
    // Age counts from the last write: a file written 29 days ago stays, one written 30 or more
    // days ago goes.
    if (f.last_write + kCacheLifetime > now) continue;
    if (!files.remove(f.name, &error)) {
      log("Cross-promotion cache clean-up failed: " + error);
      // The first failed removal ends the pass, and the files after it stay on the disk.
      return;
    }
  }
}

// Looks only at the memory cache's records, not at the disk. Stamps are compared for equality, not
// order: with 5 stored, 5 needs no download, but both 4 and 6 do.
bool IAS_Manager::NeedToDownload(const std::string& URL, int TimeStamp) {
  auto it = CachedURLs.find(URL);
  if (it != CachedURLs.end() && it->second == TimeStamp) {
    DebugLog("Don't need to re-download " + URL + " because we have it stored in a list and the timestamp is up to date!");
    return false;
  }
  DebugLog(it != CachedURLs.end() ? "We need to re-download " + URL + " because it's out of date!"
                                  : "We need to download " + URL + " because we haven't cached it yet!");
  return true;
}

// Keeps CachedTextures, CachedURLs and cached_order_ in step; a change to one must be made to the
// others.
void IAS_Manager::SetCachedTexture(const std::string& URL, int TimeStamp, TexturePtr DLTexture) {
  CachedTextures[URL] = std::move(DLTexture);
  CachedURLs[URL] = TimeStamp;
  // An address stored again moves to the newest place instead of appearing twice in the order.
  std::erase(cached_order_, URL);
  cached_order_.push_back(URL);
  // The decoded images kept in memory are capped: the oldest go first (a dropped one is read
  // from the disk cache again when it is next shown).
  std::size_t bytes = 0;
  for (const auto& [url, texture] : CachedTextures) bytes += texture ? texture->rgba.size() : 0;
  // At 4 bytes a pixel a 1024 x 1024 image takes 4 MiB, so eight fit exactly and a ninth pushes
  // out the oldest. The size test spares the image just added, even if it exceeds the cap by
  // itself.
  while (bytes > kCachedTextureBytes && cached_order_.size() > 1) {
    // A copy, because the erase below destroys the string in the list while the key is still
    // needed.
    const std::string oldest = cached_order_.front();
    cached_order_.erase(cached_order_.begin());
    if (auto it = CachedTextures.find(oldest); it != CachedTextures.end()) {
      bytes -= it->second ? it->second->rgba.size() : 0;
      CachedTextures.erase(it);
    }
    // With its stamp gone too, NeedToDownload answers true for this address again.
    CachedURLs.erase(oldest);
  }
}

void IAS_Manager::ProcessRequest(std::string URL) {
  // The lambda captures nothing and takes its values as parameters: a coroutine keeps its
  // parameters in its own frame, whereas captures would vanish with the temporary lambda. The
  // response is awaited but not read.
  start_routine([](IAS_Manager* self, std::string url) -> Routine {
    auto req = self->engine().web().get(url, WebLimits::feed());
    co_await wait_for(req);
  }(this, std::move(URL)));
}

std::vector<int> IAS_Manager::main_texture_ids() const { return texture_ids(Main_BannerTextures); }
std::vector<int> IAS_Manager::backscreen_texture_ids() const { return texture_ids(Backscreen_BannerTextures); }

bool IAS_Manager::switch_on(int screen) const {
  const bool switches[5] = {isAd1, isAd2, isAd3, isAd4, isAd5};
  // Screens count from 1, and the range test runs before the array is read, so any other number is
  // simply off.
  return screen >= 1 && screen <= 5 && switches[screen - 1];
}

// The screen list filters the main set only. Its numbers start at 1 while i starts at 0: with {1,
// 3}, the images at i = 0 and i = 2 load and i = 1 does not.
bool IAS_Manager::image_wanted(Set set, std::size_t i) const {
  if (set == Set::Backscreen || includedScreenIDs.empty()) return true;
  return std::find(includedScreenIDs.begin(), includedScreenIDs.end(), static_cast<int>(i + 1)) !=
         includedScreenIDs.end();
}

std::optional<std::string> IAS_Manager::image_request_url(Set set, const std::string& url) const {
  if (is_http_url(url)) return url;
  // The bundled feed names its images beside it; a feed from the network only gets http(s).
  auto feed_path = file_url_path(set == Set::Main ? IAS_AdURL : IAS_AdURL_Backscreen);
  auto key = crosspromo::split_url_parts(url)[0];
  // The feed's own file name is replaced: for a feed at ad/1.json, the key a.png becomes ad/a.png.
  // A key that name_allowed rejects yields no address.
  if (feed_path && DataFiles::name_allowed(key)) return file_url(feed_path->parent_path() / key);
  return std::nullopt;
}

// The sets are filled differently. A main image goes into its existing slot, and a null one leaves
// that slot as it was. A backscreen image is appended and i is ignored, so calls must come in
// banner order, once per banner; the placeholder for a null image keeps later textures lined up
// with their links.
void IAS_Manager::store_image(Set set, std::size_t i, TexturePtr tex) {
  if (set == Set::Main) {
    if (tex && i < Main_BannerTextures.size()) Main_BannerTextures[i] = std::move(tex);
    return;
  }
  Backscreen_BannerTextures.push_back(tex ? std::move(tex) : placeholder());
  log("test>>>>>>" + std::to_string(Backscreen_BannerTextures.size()));
}

}  // namespace bl
