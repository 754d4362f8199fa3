/*
 * Restarts the main cross-promotion banners if their manager exists.
 */
#include "driving/cross_promo_link.h"

#include "crosspromo/ias_manager.h"

namespace bl {

void reset_cross_promo_banners() {
  if (IAS_Manager::Instance) IAS_Manager::Instance->ResetMainBanners();
}

}  // namespace bl
