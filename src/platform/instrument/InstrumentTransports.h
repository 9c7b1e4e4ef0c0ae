#pragma once

#include <memory>

#include "core/Clock.h"
#include "instrument/InstrumentAddress.h"
#include "instrument/Transport.h"

namespace rv {

// The transport that reaches `address`, not yet connected.
std::unique_ptr<Transport> makeTransport(const InstrumentAddress& address, Clock& clock);

}  // namespace rv
