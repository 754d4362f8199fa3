/*
 * Passes each advert's loads and shows to the network with its kind and unit, and maps event types
 * to the advert's own event objects for the network to raise. Banners and interstitials stop
 * forwarding once destroyed, while the rewarded video takes a new unit with each load.
 */
#include "packages/adnetwork/stand_in_ads.h"

namespace bl {

namespace {
// The events every kind of advert raises; the rewarded video adds its own two.
template <class Ad>
AdEvent* shared_event(Ad& ad, AdEventType type) {
  // A template because the events are members of each advert type, reached here by name. Started
  // and Rewarded fall to the null default, which the network takes as nothing to raise.
  switch (type) {
    case AdEventType::Loaded: return &ad.on_loaded;
    case AdEventType::FailedToLoad: return &ad.on_failed_to_load;
    case AdEventType::Opening: return &ad.on_opening;
    case AdEventType::Closed: return &ad.on_closed;
    case AdEventType::LeftApplication: return &ad.on_left_application;
    default: return nullptr;
  }
}
}  // namespace

AdEvent* StandInBanner::event(AdEventType type) { return shared_event(*this, type); }

void StandInBanner::load_ad(const AdRequest& request) {
  if (destroyed) return;
  network_.load(shared_from_this(), AdKind::Banner, unit_, request);
}

// Only sets the flag: the network checks it when an answer or event falls due and then drops it.
void StandInBanner::destroy() { destroyed = true; }

AdEvent* StandInInterstitial::event(AdEventType type) { return shared_event(*this, type); }

void StandInInterstitial::load_ad(const AdRequest& request) {
  if (destroyed) return;
  network_.load(shared_from_this(), AdKind::Interstitial, unit_, request);
}

void StandInInterstitial::show() {
  if (!destroyed) network_.show(shared_from_this(), AdKind::Interstitial, unit_);
}

void StandInInterstitial::destroy() { destroyed = true; }

AdEvent* StandInRewardedVideo::event(AdEventType type) {
  if (type == AdEventType::Started) return &on_started;
  if (type == AdEventType::Rewarded) return &on_rewarded;
  return shared_event(*this, type);
}

void StandInRewardedVideo::load_ad(const AdRequest& request, std::string unit) {
  std::string current;
  {
    std::lock_guard lock(mutex_);
    unit_ = std::move(unit);
    // Copied under the lock, since another load may replace `unit_` from another thread while the
    // network still reads the string. The lock is released before the network is called.
    current = unit_;
  }
  network_.load(shared_from_this(), AdKind::Rewarded, current, request);
}

void StandInRewardedVideo::show() {
  std::string current;
  {
    std::lock_guard lock(mutex_);
    // The unit of the latest load. The network itself ignores the call when that load has not
    // filled.
    current = unit_;
  }
  network_.show(shared_from_this(), AdKind::Rewarded, current);
}

}  // namespace bl
