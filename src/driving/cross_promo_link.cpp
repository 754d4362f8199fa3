#include "driving/cross_promo_link.h"

namespace bl {

// The cross-promotion manager is not part of the game yet: there is nothing to reset.
void reset_cross_promo_banners() {}

}  // namespace bl
