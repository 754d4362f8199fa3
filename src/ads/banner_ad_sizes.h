#pragma once
// The banner sizes the ad manager's scene data chooses from, in their stored order.
#include <optional>

#include "platform/ad_network.h"

namespace bl {

enum class BannerAdSizes {
  StandardBanner_320x50 = 0,
  LargeBanner_320x100 = 1,
  IABMediumRectangle_300x250 = 2,
  IABBanner_468x60 = 3,
  Leaderboard_728x90 = 4,
  SmartBanner = 5,
};

// The network's size for each member; nullopt for a stored value outside the table.
std::optional<AdSize> network_size(BannerAdSizes size);

}  // namespace bl
