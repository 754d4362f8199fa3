/*
 * Shows the consent panel until it has been answered and stores the answer. The two choice methods
 * only switch widgets and set npa_temp_value; continue_() is the one step that writes to the
 * settings store, so the player can switch between the choices freely before it.
 */
#include "ads/ads_personlize.h"

#include "ads/privacy_policy.h"
#include "platform/engine.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(AdsPersonlize) {
  b.field("IsThisCorvane", &AdsPersonlize::is_this_corvane)
      .field("AdPanel", &AdsPersonlize::ad_panel)
      .field("Personlisedbar", &AdsPersonlize::personlised_bar)
      .field("Unpersonlisedbar", &AdsPersonlize::unpersonlised_bar)
      .field("AcceptText", &AdsPersonlize::accept_text)
      .field("DeclineText", &AdsPersonlize::decline_text)
      .field("npaTempValue", &AdsPersonlize::npa_temp_value)
      .field("PrivacyPolicy", &AdsPersonlize::privacy_policy)
      .op("PersonalisedadsSet", &AdsPersonlize::personalisedads_set)
      .op("UnPersonalisedadsSet", &AdsPersonlize::un_personalisedads_set)
      .op("Continue", &AdsPersonlize::continue_)
      .op("OnClickPrivacyPolicy", &AdsPersonlize::on_click_privacy_policy);
}

namespace {
}  // namespace

void AdsPersonlize::start() {
  object().set_active(keys::policy_check.get(engine().store()) == 0);
  set_shown(ad_panel, true);
}

void AdsPersonlize::personalisedads_set() {
  set_shown(unpersonlised_bar, false);
  set_shown(personlised_bar, true);
  set_shown(accept_text, true);
  set_shown(decline_text, false);
  npa_temp_value = 0;
}

void AdsPersonlize::un_personalisedads_set() {
  set_shown(unpersonlised_bar, true);
  set_shown(personlised_bar, false);
  set_shown(accept_text, false);
  set_shown(decline_text, true);
  npa_temp_value = 1;
}

void AdsPersonlize::continue_() {
  // With neither choice pressed this stores the field's starting value: 1, non-personalised,
  // unless the scene data sets another.
  keys::npa.set(engine().store(), npa_temp_value);
  object().hide();
  // Set after npa, so the panel is not marked as answered before the choice is in the store.
  keys::policy_check.set(engine().store(), 1);
}

void AdsPersonlize::on_click_privacy_policy() {
  if (privacy_policy) privacy_policy->open();
}

}  // namespace bl
