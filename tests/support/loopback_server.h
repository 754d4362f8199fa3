#pragma once
// A real HTTP server on a free loopback port for tests (cpp-httplib), with its own thread.
// Connections are kept alive for many requests, as a real feed server would keep them.
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace bl::test {

class LoopbackServer {
 public:
  LoopbackServer() {
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(60);
    server.set_tcp_nodelay(true);
  }
  ~LoopbackServer() { stop(); }

  // Call after adding the handlers.
  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  void stop() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace bl::test
