#pragma once
// Our stand-in for the mobile ad network: real adverts are not available on the desktop, so
// loads are answered on the network's own thread after a set delay, filled or not as the
// settings say, and a shown full-screen advert is the desktop's test advert (headless: it stays
// open until closed, or closes by itself after a set time).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/subsystem.h"
#include "packages/adnetwork/network_thread.h"
#include "platform/ad_network.h"

namespace bl {

struct AdNetworkSettings {
  AdFill fill = AdFill::TestUnitsOnly;
  double delay = 1.0;  // seconds of app time from a load to its answer
  std::string failure_message = "No fill";
  std::optional<double> auto_close;  // a shown advert closes, played to its end, after this
  double video_length = 5.0;         // a rewarded video pays once it has played this long
  std::string reward_type = "Reward";
  double reward_amount = 10.0;
};

enum class AdEventType { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeftApplication };

// What the network keeps of each advert it made: its events and its load state.
class StandInAd {
 public:
  virtual ~StandInAd() = default;
  // The advert's event of that type, or null when its kind has none.
  virtual AdEvent* event(AdEventType type) = 0;

  std::atomic<bool> loaded{false};
  std::atomic<bool> destroyed{false};
  std::atomic<std::uint64_t> generation{0};  // a new load makes older answers stale
  std::atomic<bool> hidden{false};           // banners only
};

class StandInBanner;
class StandInRewardedVideo;

// The settings for an app: desktop or headless defaults, then its --ad-* options from its
// option table; each option with a bad value is left at its default and named in `errors`.
AdNetworkSettings ad_network_settings(bool headless, const std::map<std::string, std::string>& options,
                                      std::vector<std::string>& errors);

class StandInAdNetwork final : public AdNetwork, public EngineSubsystem {
 public:
  // `app_time` is the app's real time (it passes while the app is paused), published to the
  // network once a frame.
  StandInAdNetwork(AdNetworkSettings settings, std::function<double()> app_time);
  ~StandInAdNetwork() override;

  // Publishes the app's time and waits until the network has raised every event due by then.
  void frame_begin() override;
  // The shown advert runs while the app is paused under it.
  void paused_frame(float) override { frame_begin(); }
  NetworkThread& thread() { return thread_; }

  void initialize(std::string_view app_id) override;
  const std::string& app_id() const override { return app_id_; }
  std::shared_ptr<BannerView> create_banner(std::string unit, AdSize size, AdPosition position) override;
  std::shared_ptr<BannerView> create_banner(std::string unit, AdSize size, int x, int y) override;
  std::shared_ptr<InterstitialAd> create_interstitial(std::string unit) override;
  RewardBasedVideoAd& rewarded_video() override;

  std::optional<ShownAd> current_shown() const override;
  void close_shown(bool watched) override;
  void click_shown() override;
  std::vector<VisibleBanner> visible_banners() const override;

  void set_fill(AdFill fill) override;
  void set_delay(double seconds) override;
  void set_failure_message(std::string message) override;
  void set_auto_close(std::optional<double> seconds) override;
  AdNetworkSettings settings() const;

  std::vector<AdLoadRecord> requests() const override;
  std::optional<AdLoadRecord> last_request(AdKind kind) const override;

  // Called by the adverts: record the request and post its answer; show full screen.
  void load(const std::shared_ptr<StandInAd>& ad, AdKind kind, const std::string& unit,
            const AdRequest& request);
  void show(const std::shared_ptr<StandInAd>& ad, AdKind kind, const std::string& unit);

 private:
  struct Showing {
    AdKind kind;
    std::string unit;
    double opened_at;
    std::uint64_t id;
    std::weak_ptr<StandInAd> ad;
  };
  // Raises `type` on the advert at `due`, unless it has been destroyed by then.
  void post_event(double due, const std::weak_ptr<StandInAd>& ad, AdEventType type, AdEventArgs args);
  void close_showing(std::optional<std::uint64_t> only_id, bool watched);
  std::shared_ptr<BannerView> add_banner(std::string unit, AdSize size, BannerPlacement placement);

  std::function<double()> app_time_;
  mutable std::mutex mutex_;
  AdNetworkSettings settings_;
  std::string app_id_;
  std::vector<AdLoadRecord> requests_;
  std::vector<std::weak_ptr<StandInBanner>> banners_;
  std::optional<Showing> showing_;
  std::uint64_t next_show_id_ = 0;
  std::shared_ptr<StandInRewardedVideo> rewarded_;
  NetworkThread thread_;  // last: joined first, before the state above goes
};

}  // namespace bl
