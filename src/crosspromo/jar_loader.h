#pragma once
// The game's bridge to the Android package-list plugin. Its state is class-wide and lasts for
// the app run; the calls reach the plugin through the engine's Android bridge.
#include <string>

#include "platform/object.h"

namespace bl {

class JarLoader : public Component {
  BL_COMPONENT(JarLoader)
 public:
  static bool LoggingEnabled;
  static bool ScriptReady;
  // Whether the bridge has been reached (the app's activity and the plugin class are known).
  static bool ActivityContext;
  static bool JavaClass;

  static void GetInstance(Engine& engine);
  // The plugin's list of installed packages starting with searchString, or an empty text.
  static std::string GetPackageList(Engine& engine, const std::string& searchString);
  static int GetDensity(Engine& engine);
  static void DisplayToastMessage(Engine& engine, const std::string& inString);
  static void CancelToastMessage(Engine& engine);
  static void DebugLog(Engine& engine, const std::string& Message);

  void awake() override;
};

}  // namespace bl
