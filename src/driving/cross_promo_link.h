#pragma once
// The driving scene's one call into cross-promotion: the main banners start their rotation
// afresh when the drive starts, pauses, resumes or refuels. Skipped when there is no manager.
namespace bl {

void reset_cross_promo_banners();

}  // namespace bl
