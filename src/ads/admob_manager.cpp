/*
 * Keeps one ad manager alive across scenes and uses it to request, show and remove banners,
 * interstitials and rewarded videos through the engine's ad network. awake() claims the shared
 * instance and caches the log and store; start() relies on that, reads the consent value,
 * initialises the network and registers the video's handlers. Every load carries a request from
 * build_request(), and so the current npa_value. Events come back through bind(), whose lock and
 * back pointer let them arrive even after the manager has gone. The handlers write log lines,
 * apart from the reward handler, which writes to the store.
 */
#include "ads/admob_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl {

// Set by the first manager to wake and given up in the destructor.
ClassInstance<AdmobManager> AdmobManager::instance;

// The strings are what buttons and other callers use to name members, so they must stay as they
// are when a C++ member is renamed. RequestBanner needs its cast to pick the form without
// arguments from the three overloads.
BL_REFLECT(AdmobManager) {
  b.field("ANDROID_AppId", &AdmobManager::android_app_id)
      .field("ANDROID_BannerId", &AdmobManager::android_banner_id)
      .field("ANDROID_InterstitialId", &AdmobManager::android_interstitial_id)
      .field("ANDROID_RewardedId_Fuel", &AdmobManager::android_rewarded_id_fuel)
      .field("ANDROID_RewardedId_Vehicle", &AdmobManager::android_rewarded_id_vehicle)
      .field("IOS_AppId", &AdmobManager::ios_app_id)
      .field("IOS_BannerId", &AdmobManager::ios_banner_id)
      .field("IOS_InterstitialId", &AdmobManager::ios_interstitial_id)
      .field("IOS_RewardedId", &AdmobManager::ios_rewarded_id)
      .field("bannerAdsize", &AdmobManager::banner_ad_size)
      .field("bannerAdPosition", &AdmobManager::banner_ad_position)
      .field("loadBannerInStart", &AdmobManager::load_banner_in_start)
      .field("testAds", &AdmobManager::test_ads)
      .field("NpaValue", &AdmobManager::npa_value)
      .field("adUnitId", &AdmobManager::ad_unit_id)
      .property("IsInterstitialReady", &AdmobManager::is_interstitial_ready)
      .op("RequestBanner", static_cast<void (AdmobManager::*)()>(&AdmobManager::request_banner))
      .op("ShowBannerAd", &AdmobManager::show_banner_ad)
      .op("HideBannerAd", &AdmobManager::hide_banner_ad)
      .op("DestroyBannerAd", &AdmobManager::destroy_banner_ad)
      .op("RequestInterstitial", &AdmobManager::request_interstitial)
      .op("ShowInterstitial", &AdmobManager::show_interstitial)
      .op("RequestRewardedVideo", &AdmobManager::request_rewarded_video)
      .op("ShowRewardBasedVideo", &AdmobManager::show_reward_based_video);
}

namespace {

// A custom size or screen point: truncated toward zero; values no int can hold are clamped
// (and NaN reads as 0) instead of being converted with undefined results.
int to_whole(float v) {
  // Has to come before the clamp: NaN compares false with both bounds, would pass through
  // unchanged, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  constexpr float lo = static_cast<float>(std::numeric_limits<int>::min());
  constexpr float hi = 2147483520.0f;  // the largest float below 2^31
  // For example 320.9 gives 320, -1.5 gives -1, and 3e9 is held at 2147483520.
  return static_cast<int>(std::clamp(v, lo, hi));
}

}  // namespace

// The link is a shared block holding a mutex and a pointer back to the manager. Handlers keep
// their own reference to it, so it can outlive the manager.
AdmobManager::AdmobManager() : link_(std::make_shared<Link>()) { link_->manager = this; }

AdmobManager::~AdmobManager() {
  {
    // Taking the lock waits for a handler running on another thread to finish; events that come
    // later find a null manager and do nothing.
    std::lock_guard lock(link_->mutex);
    link_->manager = nullptr;
  }
  instance.release(this);
}

void AdmobManager::awake() {
  // The second test lets the manager that already holds the instance pass, so it never removes
  // itself.
  if (instance && !(instance == this)) {
    // A later copy (every return to the menu scene loads one): the first manager stays.
    removed_ = true;
    // start() may still be called on this object, which is why removed_ is set first. The return
    // leaves log_ and store_ unset, so this copy neither logs nor stores.
    object().scene().destroy(object());
    return;
  }
  instance = this;
  engine().scenes().keep_across_scenes(object());
  log_ = &engine().log();
  store_ = &engine().store();
}

void AdmobManager::start() {
  if (removed_) return;
  // Read before the first request, because build_request() copies the field into each one. This is
  // the only place here that reads the key, so a later change to the stored choice does not reach
  // requests unless the field is set too.
  npa_value = keys::npa.get(*store_);
  network().initialize(test_ads ? ad_test_ids::app_id : std::string_view(android_app_id));
  reward_based_video = &network().rewarded_video();
  // Done once, from here: the video object is fetched from the network and reused for every load,
  // so registering again would run each handler twice per event.
  register_reward_events();
  if (load_banner_in_start) request_banner();
}

AdNetwork& AdmobManager::network() const { return engine().ads(); }

// Fetches the video on first use, so requesting or showing also works before start() has run.
RewardBasedVideoAd& AdmobManager::video() {
  if (!reward_based_video) reward_based_video = &network().rewarded_video();
  return *reward_based_video;
}

AdRequest AdmobManager::build_request() const {
  return AdRequest::Builder().add_extra("npa", std::to_string(npa_value)).build();
}

// Captures the link and not `this`, which could dangle by the time an event fires. The lock is
// held for the whole handler, so the destructor cannot complete halfway through one.
AdHandler AdmobManager::bind(Handler handler) {
  return [link = link_, handler](const AdEventArgs& args) {
    std::lock_guard lock(link->mutex);
    if (link->manager) (link->manager->*handler)(args);
  };
}

void AdmobManager::say(const std::string& line) const {
  // The log is null until awake() has claimed the instance.
  if (log_) log_->line(line);
}

// Banners.

const std::string& AdmobManager::banner_unit() const {
  // A static string, because the function returns a reference and a temporary would be gone by
  // then.
  static const std::string test_unit(ad_test_ids::banner);
  return test_ads ? test_unit : android_banner_id;
}

// Each form of request_banner calls this first, so the manager holds at most one banner. Harmless
// when there is none.
void AdmobManager::destroy_current_banner() {
  if (banner_view) banner_view->destroy();
  banner_view.reset();
}

// Takes over a newly created banner. Handlers are attached before load_ad, so a result that
// arrives during the call is not missed.
void AdmobManager::load_banner(std::shared_ptr<BannerView> banner) {
  banner_view = std::move(banner);
  banner_view->on_loaded.add(bind(&AdmobManager::handle_ad_loaded));
  banner_view->on_failed_to_load.add(bind(&AdmobManager::handle_ad_failed_to_load));
  banner_view->on_opening.add(bind(&AdmobManager::handle_ad_opened));
  banner_view->on_closed.add(bind(&AdmobManager::handle_ad_closed));
  banner_view->on_left_application.add(bind(&AdmobManager::handle_ad_left_application));
  banner_view->load_ad(build_request());
}

void AdmobManager::request_banner() {
  destroy_current_banner();
  auto size = network_size(banner_ad_size);
  // The previous banner has already been destroyed, so an unknown size leaves the game with no
  // banner at all.
  if (!size) {
    say("No banner requested: unknown banner size " + std::to_string(static_cast<int>(banner_ad_size)));
    return;
  }
  load_banner(network().create_banner(banner_unit(), *size, banner_ad_position));
}

void AdmobManager::request_banner(Vec2 custom_banner_size, Vec2 custom_banner_pos) {
  destroy_current_banner();
  // This form always asks for the configured unit, in test mode too.
  AdSize size{to_whole(custom_banner_size.x), to_whole(custom_banner_size.y), false};
  // Size and position are both cut to whole numbers, so a size of 320.7 by 50.2 asks for 320 by
  // 50.
  load_banner(network().create_banner(android_banner_id, size, to_whole(custom_banner_pos.x),
                                      to_whole(custom_banner_pos.y)));
}

void AdmobManager::request_banner(AdSize banner_size, AdPosition banner_pos, bool hide) {
  destroy_current_banner();
  load_banner(network().create_banner(banner_unit(), banner_size, banner_pos));
  // Must follow load_banner, which stores the new view; before it there would be nothing to hide.
  if (hide) hide_banner_ad();
}

void AdmobManager::show_banner_ad() {
  if (banner_view) banner_view->show();
}

void AdmobManager::hide_banner_ad() {
  if (banner_view) banner_view->hide();
}

void AdmobManager::destroy_banner_ad() { destroy_current_banner(); }

// Interstitials.

void AdmobManager::request_interstitial(bool show_instantly) {
  // Only one interstitial is kept; the old one is destroyed before its pointer is overwritten.
  if (interstitial) interstitial->destroy();
  interstitial = network().create_interstitial(
      test_ads ? std::string(ad_test_ids::interstitial) : android_interstitial_id);
  interstitial->on_loaded.add(bind(&AdmobManager::handle_interstitial_loaded));
  interstitial->on_failed_to_load.add(bind(&AdmobManager::handle_interstitial_failed_to_load));
  interstitial->on_opening.add(bind(&AdmobManager::handle_interstitial_opened));
  interstitial->on_closed.add(bind(&AdmobManager::handle_interstitial_closed));
  interstitial->on_left_application.add(bind(&AdmobManager::handle_interstitial_left_application));
  interstitial->load_ad(build_request());
  if (show_instantly) interstitial->show();
}

// False before the first request as well, when no interstitial exists.
bool AdmobManager::is_interstitial_ready() const { return interstitial && interstitial->is_loaded(); }

void AdmobManager::show_interstitial() {
  // Does nothing when none is ready and does not request one, unlike show_reward_based_video().
  if (is_interstitial_ready()) interstitial->show();
}

// Rewarded videos.

void AdmobManager::request_rewarded_video(std::string video_for) {
  // Any other word leaves ad_unit_id as the previous call set it. In test mode the test unit then
  // replaces whatever was chosen.
  if (video_for == "Vehicle") ad_unit_id = android_rewarded_id_vehicle;
  else if (video_for == "Fuel") ad_unit_id = android_rewarded_id_fuel;
  if (test_ads) ad_unit_id = ad_test_ids::rewarded;
  video().load_ad(build_request(), ad_unit_id);
}

void AdmobManager::show_reward_based_video() {
  if (video().is_loaded()) {
    video().show();
    return;
  }
  // Loading goes through the kept manager when there is one, so its units and consent value apply
  // even if this was called on another copy.
  AdmobManager& live = instance ? *instance.get() : *this;
  live.request_rewarded_video("Vehicle");
  live.request_rewarded_video("Fuel");
}

void AdmobManager::register_reward_events() {
  RewardBasedVideoAd& v = video();
  v.on_loaded.add(bind(&AdmobManager::handle_reward_based_video_loaded));
  v.on_failed_to_load.add(bind(&AdmobManager::handle_reward_based_video_failed_to_load));
  v.on_opening.add(bind(&AdmobManager::handle_reward_based_video_opened));
  v.on_started.add(bind(&AdmobManager::handle_reward_based_video_started));
  v.on_rewarded.add(bind(&AdmobManager::handle_reward_based_video_rewarded));
  v.on_closed.add(bind(&AdmobManager::handle_reward_based_video_closed));
  v.on_left_application.add(bind(&AdmobManager::handle_reward_based_video_left_application));
}

// Handlers: log and store only.

void AdmobManager::handle_ad_loaded(const AdEventArgs&) { say("HandleAdLoaded event received"); }
// The failure handlers are the ones that use the event's arguments, adding its message to the
// line.
void AdmobManager::handle_ad_failed_to_load(const AdEventArgs& args) {
  say("HandleFailedToReceiveAd event received with message: " + args.message);
}
void AdmobManager::handle_ad_opened(const AdEventArgs&) { say("HandleAdOpened event received"); }
void AdmobManager::handle_ad_closed(const AdEventArgs&) { say("HandleAdClosed event received"); }
void AdmobManager::handle_ad_left_application(const AdEventArgs&) {
  say("HandleAdLeftApplication event received");
}

void AdmobManager::handle_interstitial_loaded(const AdEventArgs&) {
  say("HandleInterstitialLoaded event received");
}
void AdmobManager::handle_interstitial_failed_to_load(const AdEventArgs& args) {
  say("HandleInterstitialFailedToLoad event received with message: " + args.message);
}
void AdmobManager::handle_interstitial_opened(const AdEventArgs&) {
  say("HandleInterstitialOpened event received");
}
void AdmobManager::handle_interstitial_closed(const AdEventArgs&) {
  say("HandleInterstitialClosed event received");
}
void AdmobManager::handle_interstitial_left_application(const AdEventArgs&) {
  say("HandleInterstitialLeftApplication event received");
}

void AdmobManager::handle_reward_based_video_loaded(const AdEventArgs&) {
  say("HandleRewardBasedVideoLoaded event received");
}
void AdmobManager::handle_reward_based_video_failed_to_load(const AdEventArgs& args) {
  say("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
}
void AdmobManager::handle_reward_based_video_opened(const AdEventArgs&) {
  say("HandleRewardBasedVideoOpened event received");
}
void AdmobManager::handle_reward_based_video_started(const AdEventArgs&) {
  say("HandleRewardBasedVideoStarted event received");
}

// The reward's kind and amount are not used: the ad-target keys the caller wrote say what the
// video was for. The flag is flushed at once so a reward survives a crash.
void AdmobManager::handle_reward_based_video_rewarded(const AdEventArgs&) {
  // Without a store, as before awake(), the reward is not recorded.
  if (!store_) return;
  // The gift is tested first, so if both targets are 1 only the gift's reward is written; if
  // neither is, nothing is. The target keys are left as they were.
  if (keys::ad_target_gift.get(*store_) == 1) {
    keys::reward_gift.set(*store_, 1);
    store_->flush();
  } else if (keys::ad_target_fuel.get(*store_) == 1) {
    keys::reward_fuel.set(*store_, 1);
    store_->flush();
  }
}

// Closing grants nothing: a video closed without a rewarded event leaves the reward keys
// untouched.
void AdmobManager::handle_reward_based_video_closed(const AdEventArgs&) {
  say("HandleRewardBasedVideoClosed event received");
}
void AdmobManager::handle_reward_based_video_left_application(const AdEventArgs&) {
  say("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace bl
