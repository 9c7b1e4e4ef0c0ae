#pragma once

#include <string>
#include <string_view>

#include "core/PrintableText.h"

namespace rv {

// True for a "YYYY-MM-DD" date that is on the calendar: a month of 1 to 12 and a day that month
// has (29 February in leap years only), the form of a calibration's due date on the command line
// and in the bench file.
inline bool isCalendarDate(std::string_view value) {
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
  int fields[3] = {0, 0, 0};
  int field = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (at == 4 || at == 7) {
      ++field;
      continue;
    }
    if (value[at] < '0' || value[at] > '9') return false;
    fields[field] = fields[field] * 10 + (value[at] - '0');
  }
  const int year = fields[0];
  const int month = fields[1];
  const int day = fields[2];
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Why `value` is not a date, quoting it: "'2027-02-30' is not a date of the calendar
// (YYYY-MM-DD)"; empty for a date.
inline std::string calendarDateProblem(std::string_view value) {
  if (isCalendarDate(value)) return {};
  return "'" + std::string(value) + "' is not a date of the calendar (YYYY-MM-DD)";
}

}  // namespace rv
