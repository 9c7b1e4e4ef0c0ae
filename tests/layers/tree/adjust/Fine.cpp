#include "adjust/Fine.h"

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "link/RadioLink.h"
#include "support/FakeClock.h"
#include "ui/ScreenKit.h"
