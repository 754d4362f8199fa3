#pragma once
// What scene builders call to put cross-promotion into a scene: the manager object and banner
// views (an image widget with a button that opens the banner's store link).
#include <string>

#include "platform/ui.h"

namespace bl {

class Scene;
class GameObject;
class IAS_Manager;
class IAS_Handler;

// The object "IAS_Manager" carrying the manager; set its fields before the scene's first frame.
IAS_Manager& add_cross_promotion(Scene& scene, GameObject* parent = nullptr);
// A banner view named `name` under `parent`, showing banner `bannerID` of the main set (or of
// the backscreen set).
IAS_Handler& add_banner_view(Scene& scene, GameObject* parent, std::string name, int bannerID, bool backscreen,
                             Rect rect);

}  // namespace bl
