#include "engine/web/curl_web_client.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/images.h"

namespace bl {

namespace {
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

bool is_file_url(std::string_view url) {
  if (url.size() < 7) return false;
  std::string head(url.substr(0, 7));
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head == "file://";
}

// The scheme and authority of an http(s) address, in lower case: transfers to one host share
// its connection. Files have none.
std::string host_key(std::string_view url) {
  if (is_file_url(url)) return {};
  const auto start = url.find("://");
  const auto end = url.find_first_of("/?#", start == std::string_view::npos ? 0 : start + 3);
  std::string key(url.substr(0, end));
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  return key;
}

// A file:// address that is not a regular file (a FIFO, a device, a folder) is refused before
// libcurl opens it: opening a FIFO would block the web thread for ever.
bool names_regular_file(std::string_view url) {
  const auto path = file_url_path(url);
  struct stat st {};
  return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

struct CurlWebClient::Transfer {
  std::uint64_t id = 0;
  std::string url;
  WebLimits limits;
  CURL* easy = nullptr;
  std::vector<std::uint8_t> body;
  bool too_large = false;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }

  // Counts the bytes as they arrive: the body is cut off at the cap whatever length the server
  // declared (libcurl's own size cap only sees a declared length).
  static size_t on_data(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t n = size * count;
    if (t->body.size() + n > t->limits.max_bytes) {
      t->too_large = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.insert(t->body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
  }

  void configure() {
    easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, limits.allow_file ? "http,https,file" : "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Loopback (the test and script servers) never goes through a proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "busline/" BUSLINE_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_data);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  }

  WebRequest::Result result(CURLcode code) {
    WebRequest::Result r;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (too_large) {
      r.error = "response larger than " + std::to_string(limits.max_bytes) + " bytes";
    } else if (code != CURLE_OK) {
      r.error = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
    } else if (!is_file_url(url) && (status < 200 || status > 299)) {
      r.error = "HTTP error " + std::to_string(status);
    }
    if (r.error.empty()) r.body = std::move(body);
    return r;
  }
};

// A body on the decoder threads. Its decode and, for a Write, the write of its file run side by
// side; the step that ends last settles the file and hands the result back.
struct CurlWebClient::Decoding {
  Finished finished;
  int side = 0;
  WebLimits::FileStep file_step = WebLimits::FileStep::None;
  std::filesystem::path file_dir;
  std::string file_name;
  std::atomic<int> steps_left{1};
  std::filesystem::path staged;  // the written body, not yet in place
  std::string write_error;

  // A client that stops before the decode ran leaves no written body behind.
  ~Decoding() {
    if (!staged.empty()) DataFiles::discard(staged);
  }

  void run(bool write) {
    if (write) staged = DataFiles(file_dir).stage(file_name, finished.result.body, &write_error);
    else finished.result.texture = decode_image(finished.result.body, side);
  }
  // Whether the step that just ended was the last one; that thread then sees what the others did.
  bool step_done() { return steps_left.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  // A written body goes in place once it has decoded and is dropped otherwise; a file that was
  // read is marked used once it has decoded.
  void settle_file() {
    auto& r = finished.result;
    const DataFiles files(file_dir);
    if (file_step == WebLimits::FileStep::Touch && r.texture) files.set_last_write(file_name, &r.file_error);
    if (file_step != WebLimits::FileStep::Write) return;
    if (r.texture && staged.empty()) r.file_error = std::move(write_error);
    else if (r.texture) files.commit(staged, file_name, &r.file_error);
    else if (!staged.empty()) DataFiles::discard(staged);
    staged.clear();
  }
};

CurlWebClient::CurlWebClient(bool wait_each_frame) : wait_each_frame_(wait_each_frame) {
  static CurlGlobal global;
  multi_ = curl_multi_init();
  // One connection per host, kept alive between requests: transfers to the same host queue.
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 1L);
  worker_ = std::thread([this] { run(); });
}

CurlWebClient::~CurlWebClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  curl_multi_wakeup(multi_);
  decode_wanted_.notify_all();
  worker_.join();
  for (auto& d : decoders_) d.join();
  curl_multi_cleanup(multi_);
}

WebRequestPtr CurlWebClient::get(std::string_view url, const WebLimits& limits) {
  auto request = std::make_shared<WebRequest>(std::string(url));
  ++requests_;
  std::uint64_t id = next_id_++;
  waiting_[id] = request;
  const bool file = limits.allow_file && is_file_url(url);
  if ((!is_http_url(url) && !file) || (file && !names_regular_file(url))) {
    // Refused before any transfer; it completes in the next frame like any other request.
    std::lock_guard lock(mutex_);
    Finished f;
    f.id = id;
    f.result.error = (file ? "not a regular file: " : "address not allowed: ") + std::string(url.substr(0, 200));
    finished_.push_back(std::move(f));
    return request;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = std::string(url);
  t->limits = limits;
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(t));
    ++in_flight_;
  }
  curl_multi_wakeup(multi_);
  // The decoders start with the first image asked for, while the worker sends for it: a client
  // that never fetches an image has none.
  if (limits.decode_image && decoders_.empty()) start_decoders();
  return request;
}

WebClient::Stats CurlWebClient::stats() const { return {requests_, connections_.load()}; }

void CurlWebClient::frame_begin() {
  std::deque<Finished> done;
  {
    std::unique_lock lock(mutex_);
    if (wait_each_frame_) idle_.wait(lock, [this] { return in_flight_ == 0; });
    done.swap(finished_);
  }
  for (auto& f : done) {
    auto it = waiting_.find(f.id);
    if (it == waiting_.end()) continue;
    if (auto request = it->second.lock()) request->complete(std::move(f.result));
    waiting_.erase(it);
  }
}

void CurlWebClient::run() {
  auto* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
    }
    start_transfers(multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    // A finished transfer may free the host a held one waits for: that one starts at once.
    if (finish_transfers(multi) && !held_.empty()) continue;
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Transfers still running end with the client, at once: a host name still being looked up
  // would otherwise hold the cleanup until the lookup gives up (the lookup thread is left to end
  // on its own).
  for (auto& [easy, t] : running_) {
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_multi_remove_handle(multi, easy);
  }
  running_.clear();
  held_.clear();
  std::lock_guard lock(mutex_);
  queued_.clear();
}

void CurlWebClient::start_decoders() {
  // A set of banners decodes side by side with a cache write beside the decodes; more threads
  // than that would only sit idle.
  const unsigned decoders = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  for (unsigned i = 0; i < decoders; ++i) decoders_.emplace_back([this] { decode_images(); });
}

void CurlWebClient::start_transfers(void* m) {
  auto* multi = static_cast<CURLM*>(m);
  {
    std::lock_guard lock(mutex_);
    for (auto& t : queued_) held_.push_back(std::move(t));
    queued_.clear();
  }
  for (auto it = held_.begin(); it != held_.end();) {
    const std::string host = host_key((*it)->url);
    if (!host.empty() && host_busy_[host] > 0) {
      ++it;
      continue;
    }
    if (!host.empty()) ++host_busy_[host];
    std::unique_ptr<Transfer> t = std::move(*it);
    it = held_.erase(it);
    t->configure();
    curl_multi_add_handle(multi, t->easy);
    running_[t->easy] = std::move(t);
  }
}

bool CurlWebClient::finish_transfers(void* m) {
  auto* multi = static_cast<CURLM*>(m);
  bool any = false;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = running_.find(msg->easy_handle);
    if (it == running_.end()) continue;
    std::unique_ptr<Transfer> t = std::move(it->second);
    running_.erase(it);
    CURLcode code = msg->data.result;
    long connects = 0;
    curl_easy_getinfo(t->easy, CURLINFO_NUM_CONNECTS, &connects);
    connections_ += static_cast<std::uint64_t>(connects);
    curl_multi_remove_handle(multi, t->easy);
    if (const std::string host = host_key(t->url); !host.empty() && --host_busy_[host] <= 0) host_busy_.erase(host);
    Finished f{t->id, t->result(code)};
    any = true;
    if (!t->limits.decode_image || !f.result.error.empty()) {
      std::lock_guard lock(mutex_);
      publish(std::move(f));
      continue;
    }
    auto body = std::make_shared<Decoding>();
    body->finished = std::move(f);
    body->side = t->limits.max_image_side;
    body->file_step = t->limits.file_step;
    body->file_dir = std::move(t->limits.file_dir);
    body->file_name = std::move(t->limits.file_name);
    const bool write = body->file_step == WebLimits::FileStep::Write;
    body->steps_left = write ? 2 : 1;
    std::lock_guard lock(mutex_);
    // The decode first: it is the longer step, and the write only waits for a free thread.
    to_decode_.push_back({body, false});
    decode_wanted_.notify_one();
    if (!write) continue;
    to_decode_.push_back({body, true});
    decode_wanted_.notify_one();
  }
  return any;
}

void CurlWebClient::decode_images() {
  std::unique_lock lock(mutex_);
  for (;;) {
    decode_wanted_.wait(lock, [this] { return stop_ || !to_decode_.empty(); });
    if (stop_) return;
    DecoderStep step = std::move(to_decode_.front());
    to_decode_.pop_front();
    lock.unlock();
    step.body->run(step.write);
    const bool last = step.body->step_done();
    if (last) step.body->settle_file();
    lock.lock();
    if (last) publish(std::move(step.body->finished));
  }
}

void CurlWebClient::publish(Finished f) {
  finished_.push_back(std::move(f));
  // Only the frame that waits for every transfer listens: waking it for each one would only
  // take a core from the decoders still at work.
  if (--in_flight_ == 0) idle_.notify_all();
}

}  // namespace bl
