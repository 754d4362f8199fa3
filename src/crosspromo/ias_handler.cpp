#include "crosspromo/ias_handler.h"

#include "crosspromo/ias_manager.h"
#include "crosspromo/log_text.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/web.h"

namespace bl {

BL_REFLECT(IAS_Handler) {
  b.field("bannerID", &IAS_Handler::bannerID)
      .field("backscreen_ad", &IAS_Handler::backscreen_ad)
      .field("textureSet", &IAS_Handler::textureSet)
      .field("LastUpdated", &IAS_Handler::LastUpdated)
      .field("TextureIas", &IAS_Handler::TextureIas)
      .op("LoadTexture", &IAS_Handler::LoadTexture)
      .op("FncBtnPress", &IAS_Handler::FncBtnPress);
}

void IAS_Handler::awake() {
  TextureIas = object().get_component<Image>();
  if (!textureSet && TextureIas) TextureIas->set_tint({1, 1, 1, 0});
}

void IAS_Handler::start() {
  if (!textureSet) LoadTexture();
}

bool IAS_Handler::set_ready() const {
  auto* m = IAS_Manager::Instance.get();
  return m && (backscreen_ad ? m->Backscreen_IASReady : m->Main_IASReady);
}

float IAS_Handler::set_time() const {
  auto* m = IAS_Manager::Instance.get();
  return backscreen_ad ? m->BackscreenLastUpdated : m->MainLastUpdated;
}

int IAS_Handler::set_builds() const {
  auto* m = IAS_Manager::Instance.get();
  return backscreen_ad ? m->backscreen_builds : m->main_builds;
}

void IAS_Handler::LoadTexture() {
  if (!set_ready()) return;
  auto* m = IAS_Manager::Instance.get();
  if (!m->GetAdTexture(bannerID, backscreen_ad)) return;
  if (!TextureIas) return;
  TextureIas->texture = m->GetAdTexture(bannerID, backscreen_ad);
  textureSet = true;
  TextureIas->set_tint({1, 1, 1, 1});
}

void IAS_Handler::update() {
  if (!textureSet) LoadTexture();
  // A view in a scene without a manager stays as it is.
  if (!IAS_Manager::Instance) return;
  // A view refreshes when its set's time reaches its own. With the clock standing still the
  // two stay equal; the view then refreshes once for each build of the set, not every frame.
  const auto now = static_cast<float>(engine().clock().time());
  if (LastUpdated <= set_time() && !(LastUpdated == now && refreshed_build_ == set_builds())) {
    LastUpdated = now;
    textureSet = false;
    refreshed_build_ = set_builds();
  }
}

void IAS_Handler::FncBtnPress() {
  engine().log().line(object().name() + ": I am clicked.");
  if (!set_ready()) return;
  std::string url = IAS_Manager::Instance->GetAdURL(bannerID, backscreen_ad);
  if (url.empty()) return;
  // Store links come from the feed: only plain http(s) links go to the system browser.
  if (!is_openable_link(url)) {
    engine().log().line("Cross-promotion link refused: " + crosspromo::printable(url));
    return;
  }
  engine().app().open_url(url);
}

}  // namespace bl
