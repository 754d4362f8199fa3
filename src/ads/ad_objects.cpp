/*
 * Builds the game objects through which a scene offers adverts: a configured manager, a consent
 * panel with its privacy text, and a panel of buttons for trying the manager's operations. Small
 * helpers create one object with one widget, and the two public builders combine them. Components
 * find each other through plain pointers set here, while a button holds its target component and
 * the name of the operation to run on it. Panels that open later are built and wired in full
 * first, then set inactive.
 */
#include "ads/ad_objects.h"

#include <utility>

#include "ads/admob_manager.h"
#include "ads/admob_test_call.h"
#include "ads/ads_personlize.h"
#include "ads/privacy_policy.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace bl {

namespace {

// The live game's identifiers are the publisher's to fill in; until then these placeholders
// keep the units apart. Our builds run in test mode, whose published test units the desktop
// stand-in fills.
void configure_manager(AdmobManager& m) {
  m.android_app_id = "ca-app-pub-0000000000000000~0000000000";
  m.android_banner_id = "ca-app-pub-0000000000000000/1000000001";
  m.android_interstitial_id = "ca-app-pub-0000000000000000/1000000002";
  m.android_rewarded_id_fuel = "ca-app-pub-0000000000000000/1000000003";
  m.android_rewarded_id_vehicle = "ca-app-pub-0000000000000000/1000000004";
  m.banner_ad_size = BannerAdSizes::StandardBanner_320x50;
  m.banner_ad_position = AdPosition::Bottom;
  m.load_banner_in_start = true;
  // With this on, the manager takes the published test units in place of the ones above, except in
  // the custom-size form of request_banner, which uses android_banner_id in either mode.
  m.test_ads = true;
}

// Returns the object rather than the Text, so a caller can hide it as a whole or fetch the
// component from it.
GameObject& text(Scene& scene, GameObject& parent, std::string name, Rect rect, std::string words,
                 float size) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& t = o.add_component<Text>();
  t.rect = rect;
  t.text = std::move(words);
  t.font_size = size;
  return o;
}

// The target is taken by reference, so the builders add the component that carries the operations
// before they make its buttons.
GameObject& button(Scene& scene, GameObject& parent, std::string name, Rect rect, std::string label,
                   Component& target, OpName op) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& b = o.add_component<Button>();
  b.rect = rect;
  b.label = std::move(label);
  b.bind(target, op);
  return o;
}

// The strip under a consent choice; its active state tells whether that choice is selected, so
// `shown` sets the starting selection.
GameObject& bar(Scene& scene, GameObject& parent, std::string name, Rect rect, bool shown) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& i = o.add_component<Image>();
  i.rect = rect;
  i.color = Color{1.0f, 0.85f, 0.2f, 1.0f};
  o.set_active(shown);
  return o;
}

// With a parent given, no canvas is made and `canvas_name` goes unused.
GameObject& ui_root(Scene& scene, GameObject* ui_parent, const char* canvas_name) {
  if (ui_parent) return *ui_parent;
  GameObject& canvas = scene.create(canvas_name);
  canvas.add_component<Canvas>();
  return canvas;
}

// The shipped privacy policy over the consent panel, hidden until asked for.
PrivacyPolicy& add_privacy_panel(Scene& scene, GameObject& consent) {
  GameObject& panel = scene.create("PrivacyPolicyPanel", &consent);
  add_modal_shade(panel);
  auto& box = panel.add_component<Image>();
  box.rect = Rect{200, 40, 880, 640};
  box.color = Color{0.1f, 0.12f, 0.18f, 1.0f};
  auto& policy = panel.add_component<PrivacyPolicy>();
  GameObject& body = text(scene, panel, "PrivacyPolicy_text", Rect{240, 70, 800, 480}, "", 20);
  // Cannot be null, since text() has just added a Text to this object. The words start empty and
  // the policy component reaches the widget through this pointer.
  policy.body = body.get_component<Text>();
  policy.body->align = Text::Align::Left;
  button(scene, panel, "PrivacyUp_button", Rect{240, 580, 160, 64}, "Up", policy, "ScrollUp");
  button(scene, panel, "PrivacyDown_button", Rect{420, 580, 160, 64}, "Down", policy, "ScrollDown");
  button(scene, panel, "PrivacyClose_button", Rect{840, 580, 200, 64}, "Close", policy, "Close");
  panel.set_active(false);
  return policy;
}

}  // namespace

AdObjects add_ad_objects(Scene& scene, GameObject* ui_parent) {
  AdObjects out;
  GameObject& manager_object = scene.create("AdmobManager");
  manager_object.add_component<AudioSource>();
  // Configured as soon as it is added, because the manager's start() reads test_ads, the app
  // identifier and load_banner_in_start.
  configure_manager(manager_object.add_component<AdmobManager>());
  out.manager = &manager_object;

  GameObject& root = ui_root(scene, ui_parent, "ConsentCanvas");
  GameObject& ad_panel = scene.create("AdPanel", &root);
  // Made before the consent component, which needs its address, and hidden until that component
  // shows it.
  ad_panel.set_active(false);
  out.ad_panel = &ad_panel;

  GameObject& panel = scene.create("AdsPersonlize", &root);
  auto& backdrop = panel.add_component<Image>();
  // The layout works in a space of 1280 by 720: the title's 800 width from x 240, for instance,
  // leaves 240 free on the right as well.
  backdrop.rect = Rect{0, 0, 1280, 720};
  backdrop.color = Color{0.05f, 0.07f, 0.12f, 1.0f};
  auto& consent = panel.add_component<AdsPersonlize>();
  consent.ad_panel = &ad_panel;

  text(scene, panel, "Consent_title", Rect{240, 110, 800, 60}, "Your privacy matters", 38);
  text(scene, panel, "Consent_body", Rect{240, 180, 800, 90},
       "Choose how the adverts in this free game are chosen for you. You can change your mind "
       "from the next start of the game.",
       22);
  GameObject& personalised = button(scene, panel, "Personalised_button", Rect{290, 300, 320, 70},
                                    "Personalised ads", consent, "PersonalisedadsSet");
  GameObject& unpersonalised = button(scene, panel, "Unpersonalised_button", Rect{670, 300, 320, 70},
                                      "Non-personalised ads", consent, "UnPersonalisedadsSet");
  // The non-personalised choice starts selected, as npaTempValue does.
  consent.personlised_bar = &bar(scene, personalised, "Personlisedbar", Rect{290, 374, 320, 8}, false);
  // The rect does not count from the parent button's corner: the button starts at y 300 and is 70
  // high, so 374 puts the bar 4 units below it.
  consent.unpersonlised_bar = &bar(scene, unpersonalised, "Unpersonlisedbar", Rect{670, 374, 320, 8}, true);
  consent.accept_text = &text(scene, panel, "AcceptText", Rect{240, 400, 800, 40},
                              "Adverts will match your interests.", 24);
  // Both explanations occupy the same rectangle, so only one may be active at a time; this one is
  // hidden to agree with the non-personalised starting choice.
  consent.accept_text->set_active(false);
  consent.decline_text = &text(scene, panel, "DeclineText", Rect{240, 400, 800, 40},
                               "Adverts will not use your personal data.", 24);
  button(scene, panel, "PrivacyPolicy_button", Rect{440, 470, 400, 50}, "Privacy policy", consent,
         "OnClickPrivacyPolicy");
  button(scene, panel, "Continue_button", Rect{490, 550, 300, 70}, "Continue", consent, "Continue")
      .get_component<Button>()
      ->is_default = true;
  consent.privacy_policy = &add_privacy_panel(scene, panel);
  out.consent_panel = &panel;
  return out;
}

GameObject& add_ad_test_panel(Scene& scene, GameObject* ui_parent, std::string scene_to_load) {
  GameObject& root = ui_root(scene, ui_parent, "AdTestCanvas");
  GameObject& panel = scene.create("AdmobTestCall", &root);
  auto& calls = panel.add_component<AdmobTestCall>();
  calls.scene_to_load = std::move(scene_to_load);
  // Label and operation name. The operation also names the object, so "LoadBanner" gives
  // "LoadBanner_button"; renaming an operation therefore changes the object's name too.
  const std::pair<const char*, const char*> buttons[] = {
      {"Load interstitial", "LoadInterstitial"}, {"Show interstitial", "ShowInterstitial"},
      {"Load banner", "LoadBanner"},             {"Show banner", "ShowBanner"},
      {"Hide banner", "HideBanner"},             {"Destroy banner", "DestroyBanner"},
      {"Show rewarded video", "ShowRewardedVideo"}, {"Load scene", "SceneLoad"},
  };
  // Buttons are 56 high at a step of 70, leaving gaps of 14. The eighth starts at 80 + 7 * 70 =
  // 570 and ends at 626, inside a height of 720; two more would overrun it.
  float y = 80;
  for (const auto& [label, op] : buttons) {
    button(scene, panel, std::string(op) + "_button", Rect{40, y, 300, 56}, label, calls, op);
    y += 70;
  }
  panel.set_active(false);
  return panel;
}

}  // namespace bl
