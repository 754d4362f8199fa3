/*
 * Answers advert loads and plays out full-screen shows by posting work to the network thread,
 * timed on the app's clock. A load is recorded and decided at once, and its answer is posted for
 * later; a show fills the single `showing_` slot, which `close_showing` empties before the closing
 * events go out. `frame_begin` moves the clock and blocks until the due handlers have run, so a
 * handler must not call it: it would wait for itself. `mutex_` guards the settings, the request
 * log, the banner list and the slot, and is released before anything is posted.
 */
#include "packages/adnetwork/stand_in_ad_network.h"

#include <algorithm>

#include "packages/adnetwork/stand_in_ads.h"

namespace bl {

namespace {
// Enough for every request of a long session's debugging; older ones are dropped.
constexpr std::size_t kept_requests = 256;
}  // namespace

StandInAdNetwork::StandInAdNetwork(AdNetworkSettings settings, std::function<double()> app_time)
    : app_time_(std::move(app_time)), settings_(std::move(settings)) {
  // Its `load_ad` and `show` call `shared_from_this`, which needs a shared owner, so it is built
  // with `make_shared` although the network keeps it for its whole life.
  rewarded_ = std::make_shared<StandInRewardedVideo>(*this);
}

StandInAdNetwork::~StandInAdNetwork() = default;

void StandInAdNetwork::frame_begin() {
  if (app_time_) thread_.advance(app_time_());
}

void StandInAdNetwork::initialize(std::string_view app_id) { app_id_ = std::string(app_id); }

std::shared_ptr<BannerView> StandInAdNetwork::add_banner(std::string unit, AdSize size,
                                                          BannerPlacement placement) {
  auto banner = std::make_shared<StandInBanner>(*this, std::move(unit), size, placement);
  std::lock_guard lock(mutex_);
  // The list holds weak references, so the caller alone keeps a banner alive. Dropped and
  // destroyed ones are cleared out here, at each new banner, which keeps the list from growing
  // without end.
  std::erase_if(banners_, [](const std::weak_ptr<StandInBanner>& b) {
    auto live = b.lock();
    return !live || live->destroyed;
  });
  banners_.push_back(banner);
  return banner;
}

std::shared_ptr<BannerView> StandInAdNetwork::create_banner(std::string unit, AdSize size,
                                                             AdPosition position) {
  return add_banner(std::move(unit), size, BannerPlacement{position, false, 0, 0});
}

std::shared_ptr<BannerView> StandInAdNetwork::create_banner(std::string unit, AdSize size, int x, int y) {
  return add_banner(std::move(unit), size, BannerPlacement{AdPosition::TopLeft, true, x, y});
}

std::shared_ptr<InterstitialAd> StandInAdNetwork::create_interstitial(std::string unit) {
  return std::make_shared<StandInInterstitial>(*this, std::move(unit));
}

RewardBasedVideoAd& StandInAdNetwork::rewarded_video() { return *rewarded_; }

void StandInAdNetwork::load(const std::shared_ptr<StandInAd>& ad, AdKind kind,
                            const std::string& unit, const AdRequest& request) {
  bool fills;
  double delay;
  AdEventArgs args{kind, unit, {}, {}, 0.0};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(AdLoadRecord{kind, unit, request});
    // The 257th record pushes out the first. What is left stays oldest first, the order
    // `last_request` counts on.
    if (requests_.size() > kept_requests) requests_.erase(requests_.begin());
    if (unit.empty()) {
      fills = false;
      args.message = "Invalid request: no ad unit";
    } else {
      // With `TestUnitsOnly` a test unit fills and any other named unit fails; `None` fails both
      // and `All` fills both. The choice is fixed now, so a later `set_fill` does not change an
      // answer already on its way.
      fills = ad_test_ids::is_test_unit(unit) ? settings_.fill != AdFill::None
                                              : settings_.fill == AdFill::All;
      if (!fills) args.message = settings_.failure_message;
    }
    delay = settings_.delay;
  }
  ad->loaded = false;
  // Each answer carries the number of its load. After two quick loads the advert stands at 2, so
  // the answer marked 1 is dropped and only the second raises an event.
  std::uint64_t generation = ++ad->generation;
  // A weak pointer, so a pending answer does not keep alive an advert the app has let go.
  std::weak_ptr<StandInAd> weak = ad;
  thread_.post_after(delay, [weak, generation, fills, args] {
    auto live = weak.lock();
    if (!live || live->destroyed || live->generation != generation) return;
    live->loaded = fills;
    if (auto* e = live->event(fills ? AdEventType::Loaded : AdEventType::FailedToLoad)) e->raise(args);
  });
}

void StandInAdNetwork::post_event(double due, const std::weak_ptr<StandInAd>& ad, AdEventType type,
                                  AdEventArgs args) {
  // The checks run when the event is due, not when it is posted, so an advert destroyed in between
  // stays silent. An event its kind lacks is skipped through the null from `event`.
  thread_.post(due, [ad, type, args = std::move(args)] {
    auto live = ad.lock();
    if (!live || live->destroyed) return;
    if (auto* e = live->event(type)) e->raise(args);
  });
}

void StandInAdNetwork::show(const std::shared_ptr<StandInAd>& ad, AdKind kind, const std::string& unit) {
  if (!ad->loaded || ad->destroyed) return;
  std::optional<double> auto_close;
  std::uint64_t id;
  double now = thread_.now();
  {
    std::lock_guard lock(mutex_);
    if (showing_) return;  // one full-screen advert at a time
    // The id tells this showing from later ones, for the timer posted below.
    id = ++next_show_id_;
    showing_ = Showing{kind, unit, now, id, ad};
    auto_close = settings_.auto_close;
  }
  ad->loaded = false;  // a shown advert is spent
  AdEventArgs args{kind, unit, {}, {}, 0.0};
  // Both events are due at the same time, and ties run in posting order, so Opening comes before
  // Started.
  post_event(now, ad, AdEventType::Opening, args);
  if (kind == AdKind::Rewarded) post_event(now, ad, AdEventType::Started, args);
  // If showing 1 is closed by hand and showing 2 opens, the timer of 1 finds id 2 in the slot and
  // does nothing. Closing this way counts as watched, so a rewarded video pays.
  if (auto_close) thread_.post(now + *auto_close, [this, id] { close_showing(id, true); });
}

void StandInAdNetwork::close_showing(std::optional<std::uint64_t> only_id, bool watched) {
  std::optional<Showing> closing;
  AdNetworkSettings s;
  {
    std::lock_guard lock(mutex_);
    if (!showing_ || (only_id && showing_->id != *only_id)) return;
    // Emptying the slot under the lock lets one closer through: a second finds nothing and cannot
    // pay the reward twice. It also means a Closed handler can already show the next advert.
    closing.swap(showing_);
    s = settings_;
  }
  double now = thread_.now();
  AdEventArgs args{closing->kind, closing->unit, {}, {}, 0.0};
  if (watched && closing->kind == AdKind::Rewarded) {
    AdEventArgs reward = args;
    reward.reward_type = s.reward_type;
    reward.reward_amount = s.reward_amount;
    // Posted before Closed, so the app hears of the reward first. Type and amount are those set at
    // closing time.
    post_event(now, closing->ad, AdEventType::Rewarded, reward);
  }
  post_event(now, closing->ad, AdEventType::Closed, args);
}

void StandInAdNetwork::close_shown(bool watched) { close_showing(std::nullopt, watched); }

void StandInAdNetwork::click_shown() {
  std::optional<Showing> shown;
  {
    std::lock_guard lock(mutex_);
    shown = showing_;
  }
  if (shown)
    post_event(thread_.now(), shown->ad, AdEventType::LeftApplication,
               AdEventArgs{shown->kind, shown->unit, {}, {}, 0.0});
}

std::optional<ShownAd> StandInAdNetwork::current_shown() const {
  double now = thread_.now();
  std::lock_guard lock(mutex_);
  if (!showing_) return std::nullopt;
  ShownAd shown{showing_->kind, showing_->unit, 0.0};
  // Opened at 10 with a length of 5, at time 12 this gives 3 seconds, and 0 from 15 on. It is a
  // countdown only: `close_showing` pays on `watched` and does not look at it.
  if (showing_->kind == AdKind::Rewarded)
    shown.seconds_until_reward = std::max(0.0, showing_->opened_at + settings_.video_length - now);
  return shown;
}

std::vector<VisibleBanner> StandInAdNetwork::visible_banners() const {
  std::vector<VisibleBanner> out;
  std::lock_guard lock(mutex_);
  for (const auto& weak : banners_) {
    auto live = weak.lock();
    // A new load clears `loaded`, so a banner being reloaded is left out until its answer fills.
    if (live && live->is_loaded() && !live->hidden)
      out.push_back(VisibleBanner{live->unit(), live->size(), live->placement()});
  }
  return out;
}

void StandInAdNetwork::set_fill(AdFill fill) {
  std::lock_guard lock(mutex_);
  settings_.fill = fill;
}

void StandInAdNetwork::set_delay(double seconds) {
  std::lock_guard lock(mutex_);
  settings_.delay = std::max(0.0, seconds);
}

void StandInAdNetwork::set_failure_message(std::string message) {
  std::lock_guard lock(mutex_);
  settings_.failure_message = std::move(message);
}

void StandInAdNetwork::set_auto_close(std::optional<double> seconds) {
  std::lock_guard lock(mutex_);
  // Read when an advert is shown, so one already open keeps the timer it got, or its lack of one.
  settings_.auto_close = seconds;
}

AdNetworkSettings StandInAdNetwork::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

std::vector<AdLoadRecord> StandInAdNetwork::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<AdLoadRecord> StandInAdNetwork::last_request(AdKind kind) const {
  std::lock_guard lock(mutex_);
  // Searched from the back for the newest; empty when no kept record is of that kind.
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->kind == kind) return *it;
  return std::nullopt;
}

}  // namespace bl
