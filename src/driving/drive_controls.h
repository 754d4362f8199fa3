#pragma once
// The vehicle package's dashboard and on-screen controls on the driving HUD, with the game's
// additions: the indicator icons follow the indicator buttons, and every steering-mode choice
// toggles the pause panel.
namespace bl {

class GameManager;
class GameObject;

void build_drive_controls(GameObject& hud, GameManager& gm);

// Lights (child 1 shown, child 0 hidden) or dims (the reverse) an indicator icon.
void set_icon_lit(GameObject* icon, bool lit);

}  // namespace bl
