#pragma once
// The ad network: initialisation with an app identifier, banners, interstitials and the one
// shared rewarded video, loaded with requests that carry string extras ("npa"). Loads answer
// later and every event is raised on the network's own thread, as a real network does: a
// handler may touch only thread-safe services (the log, the settings store) and hands anything
// else to the main thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

// The network's published test identifiers. Test units always fill.
namespace ad_test_ids {
inline constexpr std::string_view app_id = "ca-app-pub-3940256099942544~3347511713";
inline constexpr std::string_view banner = "ca-app-pub-3940256099942544/6300978111";
inline constexpr std::string_view interstitial = "ca-app-pub-3940256099942544/1033173712";
inline constexpr std::string_view rewarded = "ca-app-pub-3940256099942544/5224354917";
bool is_test_unit(std::string_view unit);
}  // namespace ad_test_ids

enum class AdKind { Banner, Interstitial, Rewarded };
// "banner", "interstitial", "rewarded"; parse_ad_kind is the reverse (nullopt when unknown).
std::string_view ad_kind_name(AdKind kind);
std::optional<AdKind> parse_ad_kind(std::string_view name);

// A banner's size in density-independent pixels. The smart banner spans the screen's width
// with a height the network picks for the screen.
struct AdSize {
  int width = 0;
  int height = 0;
  bool smart = false;
  friend bool operator==(const AdSize&, const AdSize&) = default;

  static constexpr AdSize banner() { return {320, 50, false}; }
  static constexpr AdSize large_banner() { return {320, 100, false}; }
  static constexpr AdSize medium_rectangle() { return {300, 250, false}; }
  static constexpr AdSize full_banner() { return {468, 60, false}; }
  static constexpr AdSize leaderboard() { return {728, 90, false}; }
  static constexpr AdSize smart_banner() { return {0, 0, true}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Where a banner sits: one of the network's positions, or a screen point (its top-left corner).
struct BannerPlacement {
  AdPosition position = AdPosition::Bottom;
  bool custom = false;
  int x = 0;
  int y = 0;
  friend bool operator==(const BannerPlacement&, const BannerPlacement&) = default;
};

class AdRequest {
 public:
  class Builder {
   public:
    Builder& add_extra(std::string key, std::string value) {
      extras_[std::move(key)] = std::move(value);
      return *this;
    }
    AdRequest build() const { return AdRequest(extras_); }

   private:
    std::map<std::string, std::string> extras_;
  };

  AdRequest() = default;
  const std::map<std::string, std::string>& extras() const { return extras_; }
  // The extra's value, empty when the request does not carry it.
  std::string extra(std::string_view key) const;

 private:
  explicit AdRequest(std::map<std::string, std::string> extras) : extras_(std::move(extras)) {}
  std::map<std::string, std::string> extras_;
};

// What an event tells its handlers: the advert that raised it and the event's data.
struct AdEventArgs {
  AdKind kind = AdKind::Banner;
  std::string unit;
  std::string message;      // failed to load: the network's reason
  std::string reward_type;  // rewarded: the reward the network grants
  double reward_amount = 0.0;
};
using AdHandler = std::function<void(const AdEventArgs&)>;

// One event of one advert: handlers attached in order, raised on the network's thread.
// Attaching is safe from any thread; a raise calls the handlers attached before it began.
class AdEvent {
 public:
  void add(AdHandler handler);
  void raise(const AdEventArgs& args) const;
  std::size_t handler_count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<AdHandler> handlers_;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  AdEvent on_loaded, on_failed_to_load, on_opening, on_closed, on_left_application;
  virtual const std::string& unit() const = 0;
  virtual AdSize size() const = 0;
  virtual BannerPlacement placement() const = 0;
  // A loaded banner shows until hidden; a new load replaces the one still pending.
  virtual void load_ad(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Ends the banner: it leaves the screen and raises no more events.
  virtual void destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  AdEvent on_loaded, on_failed_to_load, on_opening, on_closed, on_left_application;
  virtual const std::string& unit() const = 0;
  virtual void load_ad(const AdRequest& request) = 0;
  // Loaded and not yet shown: an interstitial shows once.
  virtual bool is_loaded() const = 0;
  // Shows it full screen if it has loaded; otherwise does nothing.
  virtual void show() = 0;
  virtual void destroy() = 0;
};

// The network keeps one rewarded-video object per app; each load replaces the previous one.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  AdEvent on_loaded, on_failed_to_load, on_opening, on_started, on_rewarded, on_closed,
      on_left_application;
  virtual void load_ad(const AdRequest& request, std::string unit) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
};

// How the network answers loads of non-test units (test units always fill).
enum class AdFill { All, TestUnitsOnly, None };

// A full-screen advert on screen.
struct ShownAd {
  AdKind kind = AdKind::Interstitial;
  std::string unit;
  // A rewarded video pays only when closed after this many more seconds (0: it has played).
  double seconds_until_reward = 0.0;
};

// A banner on screen, for the desktop renderer.
struct VisibleBanner {
  std::string unit;
  AdSize size;
  BannerPlacement placement;
};

// A load request as the network received it.
struct AdLoadRecord {
  AdKind kind = AdKind::Banner;
  std::string unit;
  AdRequest request;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // The game's side.
  virtual void initialize(std::string_view app_id) = 0;
  virtual const std::string& app_id() const = 0;
  virtual std::shared_ptr<BannerView> create_banner(std::string unit, AdSize size,
                                                    AdPosition position) = 0;
  // A banner whose top-left corner sits at a screen point.
  virtual std::shared_ptr<BannerView> create_banner(std::string unit, AdSize size, int x, int y) = 0;
  virtual std::shared_ptr<InterstitialAd> create_interstitial(std::string unit) = 0;
  virtual RewardBasedVideoAd& rewarded_video() = 0;

  // The screen's side: the desktop draws the shown advert and its close button.
  virtual std::optional<ShownAd> current_shown() const = 0;
  // Closes the shown advert; `watched` means it played to its end (a rewarded video pays).
  virtual void close_shown(bool watched) = 0;
  // The player followed the shown advert out of the game.
  virtual void click_shown() = 0;
  virtual std::vector<VisibleBanner> visible_banners() const = 0;

  // Settings, for scripts and tests; they apply to loads made from now on.
  virtual void set_fill(AdFill fill) = 0;
  virtual void set_delay(double seconds) = 0;
  virtual void set_failure_message(std::string message) = 0;
  // A shown advert closes by itself, played to its end, after this long (nullopt: never).
  virtual void set_auto_close(std::optional<double> seconds) = 0;

  // What the game sent, oldest first; the latest of one kind (nullopt when none).
  virtual std::vector<AdLoadRecord> requests() const = 0;
  virtual std::optional<AdLoadRecord> last_request(AdKind kind) const = 0;
};

}  // namespace bl
