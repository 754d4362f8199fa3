/*
 * Forwards a banner refresh to the cross-promotion manager, if there is one.
 */
#include "frontend/cross_promo_hook.h"

#include "crosspromo/ias_manager.h"

namespace bl {

void reset_main_banners() {
  if (IAS_Manager::Instance) IAS_Manager::Instance->ResetMainBanners();
}

}  // namespace bl
