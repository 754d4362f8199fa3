#include <gtest/gtest.h>

#include "app/desktop/frame_pacing.h"

namespace bl {
namespace {

using namespace std::chrono_literals;

TEST(FrameStats, PercentilesAreNearestRank) {
  std::vector<double> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(101 - i);  // unsorted on purpose
  EXPECT_DOUBLE_EQ(percentile(hundred, 0.5), 50);
  EXPECT_DOUBLE_EQ(percentile(hundred, 0.99), 99);
  EXPECT_DOUBLE_EQ(percentile(hundred, 1.0), 100);
  EXPECT_DOUBLE_EQ(percentile({7}, 0.99), 7);
  EXPECT_DOUBLE_EQ(percentile({}, 0.5), 0);
}

TEST(FrameStats, SummaryNamesTheFiguresAndEachStagesShare) {
  FrameStats s;
  for (int i = 0; i < 99; ++i) s.add(2.0, {0.3, 0.1, 0.1});
  s.add(4.0, {0.6, 0.2, 0.2});
  EXPECT_EQ(s.summary(), "frames 100, frame p50 2.000 ms, p99 2.000 ms, p99/p50 1.000, longest 4.000 ms, main thread p99 0.500 ms");
  EXPECT_EQ(s.stage_summary(), "main thread: game 60% (p99 0.300 ms), gather 20% (p99 0.100 ms), paint 20% (p99 0.100 ms)");
}

// The schedule, fed made-up clock readings: frames that end in time are shown one period
// apart; a late frame is shown at once and the schedule starts again from it.
TEST(FrameLimiter, PresentsOnePeriodApartAndALateFrameDoesNotWaitAnother) {
  FrameLimiter limiter(50.0);  // 20 ms
  ASSERT_EQ(limiter.period(), std::chrono::duration_cast<FrameLimiter::Clock::duration>(20ms));
  const FrameLimiter::Clock::time_point t0{1s};
  struct Step {
    std::chrono::microseconds now;  // when the frame's work ended, after t0
    std::chrono::microseconds due;  // when it is shown
  };
  const Step steps[] = {
      {0us, 0us},          // the first frame starts the schedule
      {5000us, 20000us},   // early: waits for its moment
      {39000us, 40000us},
      {61000us, 61000us},  // 1 ms late: shown at once, not at 80 ms
      {70000us, 81000us},  // the schedule goes on from the late frame
      {200000us, 200000us},
  };
  for (const Step& s : steps) EXPECT_EQ(limiter.next_due(t0 + s.now), t0 + s.due) << s.now.count();
}

}  // namespace
}  // namespace bl
