/*
 * Passes package list, display density and toast calls on to the engine's Android bridge, guarded
 * by flags that belong to the class rather than to an object. Each such call first runs
 * GetInstance, which makes sure a loader exists and tries to attach to the bridge, and then checks
 * the flags. A failed attach leaves them false, so the next call tries again.
 */
#include "crosspromo/jar_loader.h"

#include "platform/android.h"
#include "platform/engine.h"
#include "platform/instance.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace bl {

bool JarLoader::LoggingEnabled = false;
bool JarLoader::ScriptReady = false;
bool JarLoader::ActivityContext = false;
bool JarLoader::JavaClass = false;

namespace {
const JarLoader* made_here = nullptr;  // the loader GetInstance created (it may wake later)

// The class-wide state lasts for one app run: it is cleared when an app starts.
[[maybe_unused]] const bool cleared_at_app_start = [] {
  // The variable exists only so that this registration runs during static initialisation.
  // LoggingEnabled is not among the values cleared, so it carries over to the next app run.
  detail::instance_resets().push_back([] {
    JarLoader::ScriptReady = JarLoader::ActivityContext = JarLoader::JavaClass = false;
    made_here = nullptr;
  });
  return true;
}();
}  // namespace

// Its state is class-wide, so the table has nothing to list.
BL_REFLECT(JarLoader) {}

void JarLoader::awake() {
  // The first loader to wake claims the class and a later one destroys its own object. The loader
  // from GetInstance may wake after ScriptReady is already set, so it is recognised by its
  // address; if it wakes during add_component, ScriptReady is still false and it passes as well.
  if (ScriptReady && this != made_here) {
    DebugLog(engine(), "Destroyed duplicate JarLoader!");
    object().scene().destroy(object());
    return;
  }
  ScriptReady = true;
}

void JarLoader::DebugLog(Engine& engine, const std::string& Message) {
  if (LoggingEnabled) engine.log().line(Message);
}

void JarLoader::GetInstance(Engine& engine) {
  DebugLog(engine, "Running GetInstance..");
  if (!ScriptReady) {
    made_here = &engine.scenes().current().create("JarLoaderObj").add_component<JarLoader>();
    ScriptReady = true;
    DebugLog(engine, "JarLoader was created");
  }
  if (ActivityContext && JavaClass) return;
  if (!engine.android().attach()) {
    DebugLog(engine, "Failed to attach current thread to Java (Dalvik) VM");
    return;
  }
  ActivityContext = JavaClass = true;
}

// An empty result can mean that the bridge was not reached or that the plugin gave nothing; only
// the debug log tells the two apart.
std::string JarLoader::GetPackageList(Engine& engine, const std::string& searchString) {
  GetInstance(engine);
  DebugLog(engine, "Getting package list..");
  std::string result;
  if (JavaClass && ActivityContext) {
    DebugLog(engine, "About to get package list, here we go!");
    result = engine.android().package_list(searchString);
  } else {
    DebugLog(engine, "The Java class or ActivityContext wasn't ready when getting package list!");
  }
  DebugLog(engine, "Getting package list..");
  DebugLog(engine, result.empty() ? "Output was null or empty!" : "Output: " + result);
  return result;
}

int JarLoader::GetDensity(Engine& engine) {
  GetInstance(engine);
  DebugLog(engine, "Getting display density..");
  if (JavaClass && ActivityContext) return engine.android().density();
  DebugLog(engine, "Failed to get display density!");
  return 96;  // the desktop's dots per inch
}

void JarLoader::DisplayToastMessage(Engine& engine, const std::string& inString) {
  GetInstance(engine);
  // Testing one flag is enough, since GetInstance sets both together.
  if (!JavaClass) {
    DebugLog(engine, "The Java class wasn't ready when displaying a toast!");
    return;
  }
  engine.android().display_toast(inString, 5);
  DebugLog(engine, "Toast has been popped!");
}

void JarLoader::CancelToastMessage(Engine& engine) {
  GetInstance(engine);
  if (!JavaClass) {
    DebugLog(engine, "The Java class wasn't ready when cancelling a toast!");
    return;
  }
  engine.android().end_toast();
  DebugLog(engine, "Toast has been cancelled!");
}

}  // namespace bl
