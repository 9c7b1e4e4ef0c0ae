#pragma once

namespace rv {

// A moment of the local calendar, as the technician's clock on the wall shows it.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local date and time, injected so that the names and headers of the files the program keeps
// can be tested. The program's implementation is platform/files/LocalWallClock.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalTime localNow() = 0;
};

}  // namespace rv
