/*
 * Builds an App in a fixed order: the optional services, the headless front end, the scene
 * registrations and last the autopilot, which is therefore handed an app with the rest already in
 * place. The caller owns the result.
 */
#include "app/wiring.h"

#include "app/autopilot.h"
#include "app/headless_front_end.h"
#include "engine/services.h"
#include "platform/ad_network.h"
#include "platform/android.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/traffic.h"
#include "platform/web.h"
#include "scenes/game_scenes.h"

namespace bl {

std::unique_ptr<App> make_app(AppConfig config) {
  auto app = std::make_unique<App>(std::move(config));
  // A service whose part is not built yet has no factory result; using it is a loud error.
  if (auto s = make_settings_store(*app)) app->set_store(std::move(s));
  if (auto p = make_physics_world(*app)) app->set_physics(std::move(p));
  if (auto w = make_web_client(*app)) app->set_web(std::move(w));
  if (auto a = make_ad_network(*app)) app->set_ads(std::move(a));
  if (auto t = make_traffic_system(*app)) app->set_traffic(std::move(t));
  if (auto b = make_android_bridge(*app)) app->set_android(std::move(b));
  app->set_front_end(std::make_unique<HeadlessFrontEnd>());
  register_game_scenes(app->scenes());
  install_autopilot(*app);
  return app;
}

// The cast gives null both when there is no front end and when it has another type, so test the
// result.
HeadlessFrontEnd* headless_front_end(App& app) { return dynamic_cast<HeadlessFrontEnd*>(app.front_end()); }

}  // namespace bl
