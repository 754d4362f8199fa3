/*
 * Passes the presses of a test panel on to the ad manager and keeps no state except a scene name.
 * The reflection table ties the stored names to the methods. Each advert method looks the manager
 * up again through AdmobManager::instance instead of holding a pointer, so it follows whichever
 * manager is live at the press.
 */
#include "ads/admob_test_call.h"

#include "ads/admob_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace bl {

BL_REFLECT(AdmobTestCall) {
  b.field("sceneToLoad", &AdmobTestCall::scene_to_load)
      .op("LoadInterstitial", &AdmobTestCall::load_interstitial)
      .op("ShowInterstitial", &AdmobTestCall::show_interstitial)
      .op("LoadBanner", &AdmobTestCall::load_banner)
      .op("ShowBanner", &AdmobTestCall::show_banner)
      .op("HideBanner", &AdmobTestCall::hide_banner)
      .op("DestroyBanner", &AdmobTestCall::destroy_banner)
      .op("ShowRewardedVideo", &AdmobTestCall::show_rewarded_video)
      .op("SceneLoad", &AdmobTestCall::scene_load);
}

// Every button goes to the live ad manager; with none in the game it does nothing.
void AdmobTestCall::load_interstitial() {
  // False asks for loading without showing, which leaves the showing to the separate button.
  if (auto* m = AdmobManager::instance.get()) m->request_interstitial(false);
}
void AdmobTestCall::show_interstitial() {
  if (auto* m = AdmobManager::instance.get()) m->show_interstitial();
}
void AdmobTestCall::load_banner() {
  if (auto* m = AdmobManager::instance.get()) m->request_banner();
}
void AdmobTestCall::show_banner() {
  if (auto* m = AdmobManager::instance.get()) m->show_banner_ad();
}
void AdmobTestCall::hide_banner() {
  if (auto* m = AdmobManager::instance.get()) m->hide_banner_ad();
}
void AdmobTestCall::destroy_banner() {
  if (auto* m = AdmobManager::instance.get()) m->destroy_banner_ad();
}
void AdmobTestCall::show_rewarded_video() {
  if (auto* m = AdmobManager::instance.get()) m->show_reward_based_video();
}

// Needs no ad manager, so this button works even when the others do nothing.
void AdmobTestCall::scene_load() { engine().scenes().load(scene_to_load); }

}  // namespace bl
