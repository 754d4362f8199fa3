#include <gtest/gtest.h>

#include "app/desktop/frame_pacing.h"

namespace bl {
namespace {

TEST(FrameStats, PercentilesAreNearestRank) {
  std::vector<double> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(101 - i);  // unsorted on purpose
  EXPECT_DOUBLE_EQ(percentile(hundred, 0.5), 50);
  EXPECT_DOUBLE_EQ(percentile(hundred, 0.99), 99);
  EXPECT_DOUBLE_EQ(percentile(hundred, 1.0), 100);
  EXPECT_DOUBLE_EQ(percentile({7}, 0.99), 7);
  EXPECT_DOUBLE_EQ(percentile({}, 0.5), 0);
}

TEST(FrameStats, SummaryNamesTheFigures) {
  FrameStats s;
  for (int i = 0; i < 99; ++i) s.add(2.0, 0.5);
  s.add(4.0, 1.0);
  EXPECT_EQ(s.summary(), "frames 100, frame p50 2.000 ms, p99 2.000 ms, p99/p50 1.000, longest 4.000 ms, main thread p99 0.500 ms");
}

}  // namespace
}  // namespace bl
