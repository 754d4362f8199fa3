#pragma once
// Web requests (http, https and file) for the cross-promotion feed and its images.
//
// A request is issued on the main thread and completes in a later frame: the transfer runs on
// the client's worker thread and the frame loop publishes its result at the start of a frame.
// A routine waits for it with
//   auto req = engine().web().get(url, WebLimits::feed());
//   co_await wait_for(req);
// Headless, each transfer completes within the frame that follows its request, so scripts give
// the same result every run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"
#include "platform/texture.h"

namespace bl {

// What a request may cost. Bytes are counted as they arrive, so a body without a declared
// length (or with a false one) is cut off at the cap as well.
struct WebLimits {
  std::size_t max_bytes = 1u << 20;
  long connect_timeout_ms = 10'000;
  long total_timeout_ms = 30'000;
  // A transfer slower than low_speed_bytes a second for low_speed_seconds is ended.
  long low_speed_bytes = 64;
  long low_speed_seconds = 10;
  long max_redirects = 5;
  // Whether file:// addresses are allowed (the game's own cache and bundled files only).
  bool allow_file = false;
  // Whether a successful body is decoded as an image on the worker thread, and the largest
  // side it is decoded to (a larger JPEG is scaled down, a larger PNG refused).
  bool decode_image = false;
  int max_image_side = 4096;
  // With decode_image: what a body that decodes does to the file `file_name` of the folder
  // `file_dir` (through DataFiles, so the name stays inside it): Write saves the body there (the
  // write runs beside the decode and is put in place once the body has decoded), Touch marks the
  // file as just used (its last-write time set to now). Both run on the decoder threads, so the
  // frame never waits on the disk; a step that fails is told by file_error().
  enum class FileStep { None, Write, Touch };
  FileStep file_step = FileStep::None;
  std::filesystem::path file_dir;
  std::string file_name;

  static WebLimits feed() { return {}; }
  static WebLimits image() {
    WebLimits l;
    l.max_bytes = 4u << 20;
    l.decode_image = true;
    // Banners are drawn at most 400 pixels wide: 1024 holds twice that, for a scaled-up UI.
    l.max_image_side = 1024;
    return l;
  }
};

class WebRequest {
 public:
  const std::string& url() const { return url_; }
  bool done() const { return done_; }
  // Empty when the request succeeded; otherwise what went wrong, for the log.
  const std::string& error() const { return error_; }
  bool ok() const { return done_ && error_.empty(); }
  // The HTTP status (0 for file:// addresses and for transfers that never got an answer).
  long status() const { return status_; }
  const std::vector<std::uint8_t>& bytes() const { return body_; }
  std::string text() const { return std::string(body_.begin(), body_.end()); }
  // The decoded image when the limits asked for one and the body decoded; null otherwise.
  const TexturePtr& texture() const { return texture_; }
  // Why the file step the limits asked for failed; empty when it succeeded or none was asked.
  const std::string& file_error() const { return file_error_; }

  // What the client fills in, on the main thread.
  struct Result {
    std::string error;
    long status = 0;
    std::vector<std::uint8_t> body;
    TexturePtr texture;
    std::string file_error;
  };
  explicit WebRequest(std::string url) : url_(std::move(url)) {}

 private:
  friend class CurlWebClient;
  void complete(Result r) {
    error_ = std::move(r.error);
    status_ = r.status;
    body_ = std::move(r.body);
    texture_ = std::move(r.texture);
    file_error_ = std::move(r.file_error);
    done_ = true;
  }

  std::string url_;
  bool done_ = false;
  std::string error_;
  long status_ = 0;
  std::vector<std::uint8_t> body_;
  TexturePtr texture_;
  std::string file_error_;
};
using WebRequestPtr = std::shared_ptr<WebRequest>;

class WebClient {
 public:
  virtual ~WebClient() = default;
  // Starts a GET request. An address the limits do not allow completes with an error.
  virtual WebRequestPtr get(std::string_view url, const WebLimits& limits) = 0;

  // Counters for tests and benchmarks.
  struct Stats {
    std::uint64_t requests = 0;     // requests started
    std::uint64_t connections = 0;  // new network connections opened
  };
  virtual Stats stats() const = 0;
};

// Waits until the request completes; the routine keeps `request` alive meanwhile. The wait
// holds only a plain pointer: GCC 12 destroys a lambda handed to until() inside a co_await
// twice, which frees whatever the lambda owns (a shared_ptr copy) while it is still in use.
inline detail::WaitAwaiter wait_for(const WebRequestPtr& request) {
  const WebRequest* r = request.get();
  return until([r] { return r->done(); });
}

// Whether an address is an http or https address (checked before anything is requested).
bool is_http_url(std::string_view url);
// Whether a link from outside may be handed to the system browser: http(s), at most 2 KB, no
// control characters or spaces, not starting with '-'.
bool is_openable_link(std::string_view url);
// The local path of a file:// address (percent escapes decoded); nothing for other addresses.
std::optional<std::filesystem::path> file_url_path(std::string_view url);
// The file:// address of an absolute path, with every byte outside A-Z a-z 0-9 - . _ ~ / escaped.
std::string file_url(const std::filesystem::path& path);

}  // namespace bl
