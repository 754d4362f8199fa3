#include "packages/adnetwork/stand_in_ads.h"

namespace bl {

AdEvent* StandInBanner::event(AdEventType type) {
  switch (type) {
    case AdEventType::Loaded: return &on_loaded;
    case AdEventType::FailedToLoad: return &on_failed_to_load;
    case AdEventType::Opening: return &on_opening;
    case AdEventType::Closed: return &on_closed;
    case AdEventType::LeftApplication: return &on_left_application;
    default: return nullptr;
  }
}

void StandInBanner::load_ad(const AdRequest& request) {
  if (destroyed) return;
  network_.load(shared_from_this(), AdKind::Banner, unit_, request);
}

void StandInBanner::destroy() { destroyed = true; }

AdEvent* StandInInterstitial::event(AdEventType type) {
  switch (type) {
    case AdEventType::Loaded: return &on_loaded;
    case AdEventType::FailedToLoad: return &on_failed_to_load;
    case AdEventType::Opening: return &on_opening;
    case AdEventType::Closed: return &on_closed;
    case AdEventType::LeftApplication: return &on_left_application;
    default: return nullptr;
  }
}

void StandInInterstitial::load_ad(const AdRequest& request) {
  if (destroyed) return;
  network_.load(shared_from_this(), AdKind::Interstitial, unit_, request);
}

void StandInInterstitial::show() {
  if (!destroyed) network_.show(shared_from_this(), AdKind::Interstitial, unit_);
}

void StandInInterstitial::destroy() { destroyed = true; }

AdEvent* StandInRewardedVideo::event(AdEventType type) {
  switch (type) {
    case AdEventType::Loaded: return &on_loaded;
    case AdEventType::FailedToLoad: return &on_failed_to_load;
    case AdEventType::Opening: return &on_opening;
    case AdEventType::Started: return &on_started;
    case AdEventType::Rewarded: return &on_rewarded;
    case AdEventType::Closed: return &on_closed;
    case AdEventType::LeftApplication: return &on_left_application;
  }
  return nullptr;
}

void StandInRewardedVideo::load_ad(const AdRequest& request, std::string unit) {
  std::string current;
  {
    std::lock_guard lock(mutex_);
    unit_ = std::move(unit);
    current = unit_;
  }
  network_.load(shared_from_this(), AdKind::Rewarded, current, request);
}

void StandInRewardedVideo::show() {
  std::string current;
  {
    std::lock_guard lock(mutex_);
    current = unit_;
  }
  network_.show(shared_from_this(), AdKind::Rewarded, current);
}

}  // namespace bl
