// The parts of the ad network's interface that every network shares.
#include "platform/ad_network.h"

namespace bl {

bool ad_test_ids::is_test_unit(std::string_view unit) {
  return unit == banner || unit == interstitial || unit == rewarded;
}

std::string_view ad_kind_name(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
  }
  return "banner";
}

std::optional<AdKind> parse_ad_kind(std::string_view name) {
  for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
    if (ad_kind_name(k) == name) return k;
  return std::nullopt;
}

std::string AdRequest::extra(std::string_view key) const {
  auto it = extras_.find(std::string(key));
  return it == extras_.end() ? std::string() : it->second;
}

void AdEvent::add(AdHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

void AdEvent::raise(const AdEventArgs& args) const {
  std::vector<AdHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  // Called outside the lock, so a handler may attach further handlers or start a new load.
  for (const auto& h : handlers) h(args);
}

std::size_t AdEvent::handler_count() const {
  std::lock_guard lock(mutex_);
  return handlers_.size();
}

}  // namespace bl
