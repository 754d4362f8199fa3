#pragma once
// One summary line per table of hostile or damaged cases, for the reliability run:
//   reliability: NAME: N cases tried, M faults found
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace bl::test {

class TableReport {
 public:
  explicit TableReport(std::string name) : name_(std::move(name)) {}
  ~TableReport() {
    std::printf("reliability: %s: %d cases tried, %d faults found\n", name_.c_str(), tried_, faults_);
    std::fflush(stdout);
  }
  TableReport(const TableReport&) = delete;
  TableReport& operator=(const TableReport&) = delete;

  // One case: `ok` when it behaved.
  void add(bool ok) {
    ++tried_;
    if (!ok) ++faults_;
  }
  // A case checked by the test's own expectations: marks where it starts...
  void begin() { failures_before_ = failures(); }
  // ...and counts it, as a fault when an expectation failed since.
  void end() { add(failures() == failures_before_); }

 private:
  static int failures() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  std::string name_;
  int failures_before_ = 0;
  int tried_ = 0;
  int faults_ = 0;
};

}  // namespace bl::test
