#pragma once

#include "core/WallClock.h"

namespace rv {

// The local date and time of the host, in its time zone.
class LocalWallClock : public WallClock {
 public:
  LocalTime localNow() override;
};

}  // namespace rv
