#pragma once
// What a player can reach on the screen as it stands, for layout checks.
#include <string>

namespace bl {
class App;
}

namespace bl::test {

// The names (space-separated, in drawing order) of the buttons that a click on the ad
// network's banners would reach if the banners let it through: a screen keeps every button
// clear of them when this is empty.
std::string buttons_under_banners(App& app);

}  // namespace bl::test
