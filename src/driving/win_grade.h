#pragma once
// How a won mission is graded by the mission seconds left: stars shown and cash paid.
namespace bl {

struct WinGrade {
  int stars = 1;
  int cash = 25;
};

// The bands, tested in this order: 81..100 three stars and 100; 61..80 two stars and 50;
// above 100 three stars and 50; otherwise one star and 25.
WinGrade grade_win(int seconds_left);

}  // namespace bl
