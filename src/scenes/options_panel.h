#pragma once
// The options screen's panel, built the same way in the menu and the driving scene.
namespace bl {

class GameObject;
class OptionsScreen;
class Scene;

// A hidden modal panel ("OptionsPanel") on `canvas` with one row for each option (its name, a
// "<" button "OptionPrev_N", the value "OptionValue_N", a ">" button "OptionNext_N") and a Back
// button ("OptionsBackButton"); the screen's component sits on the panel.
OptionsScreen& build_options_panel(Scene& scene, GameObject& canvas);

}  // namespace bl
