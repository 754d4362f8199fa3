#pragma once
// A component that writes each call it gets into a shared list, so tests can check orders.
#include <string>
#include <vector>

#include "platform/object.h"

namespace bl::test {

class Recorder : public Component {
  BL_COMPONENT(Recorder)
 public:
  explicit Recorder(std::vector<std::string>& out, std::string name = "r") : out_(out), name_(std::move(name)) {}
  bool record_updates = false;
  int pings = 0;

  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override {
    if (record_updates) note("update");
  }
  void late_update() override {
    if (record_updates) note("late");
  }
  void on_destroy() override { note("destroy"); }
  void ping() {
    ++pings;
    note("ping");
  }
  void pong() { note("pong"); }
  void note(const std::string& what) { out_.push_back(name_ + "." + what); }

 private:
  std::vector<std::string>& out_;
  std::string name_;
};

}  // namespace bl::test
