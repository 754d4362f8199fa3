#pragma once
// The menu's one call into cross-promotion: a fresh choice of main banners from the scene's
// manager, made only when a manager exists.
namespace bl {

void reset_main_banners();

}  // namespace bl
