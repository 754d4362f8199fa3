#pragma once
// What a scene builder adds for adverts: the ad manager's object (the menu scene's first copy
// survives every later scene change; later copies remove themselves) and the consent panel.
#include <string>

namespace bl {

class Scene;
class GameObject;

struct AdObjects {
  GameObject* manager = nullptr;        // "AdmobManager", with its sound source
  GameObject* consent_panel = nullptr;  // "AdsPersonlize"
  GameObject* ad_panel = nullptr;       // "AdPanel", shown whenever the consent panel starts
};

// The manager is created first, at the top level; the panel's widgets go under `ui_parent`
// (a canvas object), or under a canvas of their own when it is null.
AdObjects add_ad_objects(Scene& scene, GameObject* ui_parent = nullptr);

// The ad test panel ("AdmobTestCall"): a button for each manager operation and one that loads
// `scene_to_load`. Hidden until shown.
GameObject& add_ad_test_panel(Scene& scene, GameObject* ui_parent, std::string scene_to_load);

}  // namespace bl
