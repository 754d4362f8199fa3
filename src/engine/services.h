#pragma once
// The factories of the engine's services, each defined beside its implementation. The app's
// wiring calls them once per app; a service that is also an EngineSubsystem is hooked into the
// frame loop by App::install.
#include <memory>

namespace bl {

class App;
class SettingsStore;
class PhysicsWorld;
class WebClient;
class AdNetwork;
class TrafficSystem;
class AndroidBridge;

std::unique_ptr<SettingsStore> make_settings_store(App& app);
std::unique_ptr<PhysicsWorld> make_physics_world(App& app);
std::unique_ptr<WebClient> make_web_client(App& app);
std::unique_ptr<AdNetwork> make_ad_network(App& app);
std::unique_ptr<TrafficSystem> make_traffic_system(App& app);
std::unique_ptr<AndroidBridge> make_android_bridge(App& app);

}  // namespace bl
