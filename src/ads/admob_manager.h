#pragma once
// The ad manager: the game's only link to the ad network. One instance lives for the whole run
// (a later copy removes itself); it requests banners, interstitials and rewarded videos with
// the player's personalisation choice as the "npa" extra, and turns an earned rewarded video
// into a one-shot flag in the settings store that the scenes poll.
//
// The network raises its events on its own thread. The handlers therefore touch no scene
// object: they write log lines and, for a reward, the settings store (both thread-safe).
#include <memory>
#include <mutex>
#include <string>

#include "ads/banner_ad_sizes.h"
#include "platform/ad_network.h"
#include "platform/math.h"
#include "platform/instance.h"
#include "platform/object.h"

namespace bl {

class Log;
class SettingsStore;

class AdmobManager : public Component {
  BL_COMPONENT(AdmobManager)
 public:
  AdmobManager();
  ~AdmobManager() override;

  // The live ad manager: the first one created. A scene change never clears it; a new app does.
  static ClassInstance<AdmobManager> instance;

  // Scene data.
  std::string android_app_id;
  std::string android_banner_id;
  std::string android_interstitial_id;
  std::string android_rewarded_id_fuel;
  std::string android_rewarded_id_vehicle;
  std::string ios_app_id;
  std::string ios_banner_id;
  std::string ios_interstitial_id;
  std::string ios_rewarded_id;
  BannerAdSizes banner_ad_size = BannerAdSizes::StandardBanner_320x50;
  AdPosition banner_ad_position = AdPosition::Top;
  bool load_banner_in_start = false;
  bool test_ads = false;

  // Run-time state.
  int npa_value = 0;
  std::shared_ptr<BannerView> banner_view;
  std::shared_ptr<InterstitialAd> interstitial;
  RewardBasedVideoAd* reward_based_video = nullptr;
  std::string ad_unit_id;

  void awake() override;
  void start() override;

  // Banners: by the scene data's size and position; at a custom size and screen point; or at a
  // network size and position, hidden at once when asked.
  void request_banner();
  void request_banner(Vec2 custom_banner_size, Vec2 custom_banner_pos);
  void request_banner(AdSize banner_size, AdPosition banner_pos, bool hide);
  void show_banner_ad();
  void hide_banner_ad();
  void destroy_banner_ad();

  void request_interstitial(bool show_instantly);
  bool is_interstitial_ready() const;
  void show_interstitial();

  void request_rewarded_video(std::string video_for);
  void show_reward_based_video();
  void register_reward_events();

  // Event handlers, run on the network's thread.
  void handle_ad_loaded(const AdEventArgs& args);
  void handle_ad_failed_to_load(const AdEventArgs& args);
  void handle_ad_opened(const AdEventArgs& args);
  void handle_ad_closed(const AdEventArgs& args);
  void handle_ad_left_application(const AdEventArgs& args);
  void handle_interstitial_loaded(const AdEventArgs& args);
  void handle_interstitial_failed_to_load(const AdEventArgs& args);
  void handle_interstitial_opened(const AdEventArgs& args);
  void handle_interstitial_closed(const AdEventArgs& args);
  void handle_interstitial_left_application(const AdEventArgs& args);
  void handle_reward_based_video_loaded(const AdEventArgs& args);
  void handle_reward_based_video_failed_to_load(const AdEventArgs& args);
  void handle_reward_based_video_opened(const AdEventArgs& args);
  void handle_reward_based_video_started(const AdEventArgs& args);
  void handle_reward_based_video_rewarded(const AdEventArgs& args);
  void handle_reward_based_video_closed(const AdEventArgs& args);
  void handle_reward_based_video_left_application(const AdEventArgs& args);

 private:
  // What the handlers reach this manager through: it outlives the manager only to tell a
  // late event that the manager has gone.
  struct Link {
    std::mutex mutex;
    AdmobManager* manager = nullptr;
  };
  using Handler = void (AdmobManager::*)(const AdEventArgs&);
  AdHandler bind(Handler handler);
  AdRequest build_request() const;
  AdNetwork& network() const;
  RewardBasedVideoAd& video();
  void destroy_current_banner();
  void load_banner(std::shared_ptr<BannerView> banner);
  const std::string& banner_unit() const;
  void say(const std::string& line) const;

  std::shared_ptr<Link> link_;
  Log* log_ = nullptr;
  SettingsStore* store_ = nullptr;
  bool removed_ = false;
};

}  // namespace bl
