#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace rv {

// True for a "YYYY-MM-DD" date with a month of 1 to 12 and a day of 1 to 31, the form of a
// calibration's due date on the command line and in the bench file.
inline bool isCalendarDate(std::string_view value) {
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
  const std::string text(value);
  int year = 0;
  int month = 0;
  int day = 0;
  char end = 0;
  return std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) == 3 && month >= 1 &&
         month <= 12 && day >= 1 && day <= 31;
}

}  // namespace rv
