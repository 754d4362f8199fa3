#pragma once
// The driving screen: the HUD shown while driving and every panel the drive controller opens,
// with their buttons bound to its operations. Fills the controller's screen fields.
namespace bl {

class GameManager;
class GameObject;
class RouteGuide;
class Scene;
struct TrafficMap;

// The HUD ("GamePlay"), minimap and odometer under `canvas`.
void build_driving_hud(Scene& scene, GameObject& canvas, GameManager& gm);
// Pause, quit, refuel, results, description, the covers and the tutorial's pointers and
// caption, all hidden.
void build_driving_panels(Scene& scene, GameObject& canvas, GameManager& gm);
// Route guidance over the city's roads (none without them): its arrow and message on the HUD and
// its marks on the minimap. Call it after build_driving_hud.
RouteGuide& build_route_guide(Scene& scene, GameManager& gm, const TrafficMap* roads);
// The pictures: icons on the small controls and indicator lamps, the speed dial, the fuel
// pump and the result panel's stars. Call it once the HUD and the panels are built.
void dress_driving_hud(Scene& scene, GameManager& gm);
// Reads those pictures ahead (on any thread): their sizes now, their pixels on a worker before
// the scene is let in, so that only their files wait in memory while the menu plays.
void load_driving_hud_images();

}  // namespace bl
