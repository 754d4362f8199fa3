#pragma once
// The web client over libcurl's multi interface. One worker thread owns the multi handle and
// runs every transfer; images are decoded as they arrive on a small pool of decoder threads
// (started with the first image), so the transfers go on meanwhile. The main thread hands
// requests to the worker and takes results back at the start of each frame (frame_begin). One
// connection per host is kept alive and reused. An image that asks to be saved is written to
// its file by another decoder thread while it decodes (and a cached one marked used once
// decoded), so the frame thread never waits on the disk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/subsystem.h"
#include "platform/web.h"

namespace bl {

class CurlWebClient final : public WebClient, public EngineSubsystem {
 public:
  // With `wait_each_frame` (headless) frame_begin waits until every transfer in flight has
  // ended (each is bounded by its timeouts), so a request always completes in the next frame.
  explicit CurlWebClient(bool wait_each_frame);
  ~CurlWebClient() override;

  WebRequestPtr get(std::string_view url, const WebLimits& limits) override;
  Stats stats() const override;

  // Publishes the results of finished transfers to their requests.
  void frame_begin() override;
  // Requests started and not yet published.
  std::size_t pending() const { return waiting_.size(); }

 private:
  struct Transfer;
  struct Finished {
    std::uint64_t id;
    WebRequest::Result result;
  };
  struct Decoding;
  // One piece of work for the decoder threads: a body's decode, or the write of its file.
  struct DecoderStep {
    std::shared_ptr<Decoding> body;
    bool write = false;
  };

  void run();
  // Hands queued transfers to libcurl, one at a time per host: a transfer's timeouts count from
  // when it is sent, never while it waits for the host's connection.
  void start_transfers(void* multi);
  bool finish_transfers(void* multi);  // whether any ended
  void start_decoders();
  void decode_images();
  void publish(Finished f);  // under mutex_

  bool wait_each_frame_;
  std::map<std::uint64_t, std::weak_ptr<WebRequest>> waiting_;  // main thread only
  std::uint64_t next_id_ = 1;
  std::uint64_t requests_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::unique_ptr<Transfer>> queued_;  // handed to the worker
  std::deque<Finished> finished_;                  // handed back
  std::deque<DecoderStep> to_decode_;              // steps waiting for a decoder
  std::condition_variable decode_wanted_;
  std::size_t in_flight_ = 0;                      // queued, running or decoding
  bool stop_ = false;
  void* multi_ = nullptr;
  std::map<void*, std::unique_ptr<Transfer>> running_;  // worker thread only
  std::deque<std::unique_ptr<Transfer>> held_;          // worker thread only: waiting for their host
  std::map<std::string, int> host_busy_;                // worker thread only: transfers running per host
  std::atomic<std::uint64_t> connections_{0};
  std::thread worker_;
  std::vector<std::thread> decoders_;  // main thread only
};

}  // namespace bl
