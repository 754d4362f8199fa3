/*
 * Builds the libcurl web client, waiting on transfers each frame when headless.
 */
#include "engine/app.h"
#include "engine/services.h"
#include "engine/web/curl_web_client.h"

namespace bl {

std::unique_ptr<WebClient> make_web_client(App& app) {
  return std::make_unique<CurlWebClient>(app.headless());
}

}  // namespace bl
