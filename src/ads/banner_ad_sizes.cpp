/*
 * Turns the size stored in the scene data into the network's own size value.
 */
#include "ads/banner_ad_sizes.h"

namespace bl {

std::optional<AdSize> network_size(BannerAdSizes size) {
  switch (size) {
    case BannerAdSizes::StandardBanner_320x50: return AdSize::banner();
    case BannerAdSizes::LargeBanner_320x100: return AdSize::large_banner();
    case BannerAdSizes::IABMediumRectangle_300x250: return AdSize::medium_rectangle();
    case BannerAdSizes::IABBanner_468x60: return AdSize::full_banner();
    case BannerAdSizes::Leaderboard_728x90: return AdSize::leaderboard();
    case BannerAdSizes::SmartBanner: return AdSize::smart_banner();
  }
  // Reached when the stored number matches no member, such as 6; the caller must check for the
  // empty result.
  return std::nullopt;
}

}  // namespace bl
