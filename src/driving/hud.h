#pragma once
// The driving screen: the HUD shown while driving and every panel the drive controller opens,
// with their buttons bound to its operations. Fills the controller's screen fields.
namespace bl {

class GameManager;
class GameObject;
class Scene;

// The HUD ("GamePlay"), minimap and odometer under `canvas`.
void build_driving_hud(Scene& scene, GameObject& canvas, GameManager& gm);
// Pause, quit, rate-us, unlock box, refuel, results, description, the covers and the tutorial's
// pointers and caption, all hidden.
void build_driving_panels(Scene& scene, GameObject& canvas, GameManager& gm);

}  // namespace bl
