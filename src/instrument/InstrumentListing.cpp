/*
 * Builds the text list of found instruments in two passes: the first reduces the finds to one per
 * address, the second writes a line for each. The order is that of each address's first find, even
 * when a later find replaces it.
 */
#include "instrument/InstrumentListing.h"

#include <algorithm>

#include "core/PrintableText.h"

namespace rv {

namespace {

std::string driverOf(const FoundInstrument& instrument, const InstrumentDrivers& drivers) {
  const InstrumentDriver* driver = instrument.idn.empty() ? nullptr : drivers.match(instrument.idn);
  return driver != nullptr ? driver->name : "-";
}

std::string lineOf(const FoundInstrument& instrument, const InstrumentDrivers& drivers) {
  std::string line = printableText(instrument.address) + "  ";
  line += instrument.idn.empty() ? "no *IDN? answer" : printableText(instrument.idn);
  line += "  driver " + driverOf(instrument, drivers);
  if (!instrument.note.empty()) line += "  (" + printableText(instrument.note) + ")";
  return line + '\n';
}

}  // namespace

std::string instrumentListing(const std::vector<FoundInstrument>& found,
                              const InstrumentDrivers& drivers) {
  // These pointers lead into `found`, which stays unchanged during the call. Replacing a pointer
  // in place keeps the line's position, and a find with an answer is not displaced by a later one.
  std::vector<const FoundInstrument*> kept;
  for (const FoundInstrument& instrument : found) {
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const FoundInstrument* other) {
      return other->address == instrument.address;
    });
    if (same == kept.end()) {
      kept.push_back(&instrument);
    } else if ((*same)->idn.empty() && !instrument.idn.empty()) {
      *same = &instrument;
    }
  }
  std::string text;
  for (const FoundInstrument* instrument : kept) text += lineOf(*instrument, drivers);
  return text;
}

}  // namespace rv
