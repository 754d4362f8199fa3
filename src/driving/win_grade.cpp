/*
 * Grades a win from whole seconds left; 60 or fewer, negatives included, reaches the last return.
 */
#include "driving/win_grade.h"

namespace bl {

WinGrade grade_win(int t) {
  if (t >= 81 && t <= 100) return {3, 100};
  if (t >= 61 && t <= 80) return {2, 50};
  if (t > 100) return {3, 50};
  return {1, 25};
}

}  // namespace bl
