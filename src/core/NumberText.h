#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

// The decimal number at the start of `text`, as SCPI writes one: an optional sign ('+' too), digits
// with an optional point, an optional exponent; always with a point, whatever the locale. Sets
// `number` and returns how many characters it took, or 0 when `text` does not start with one.
std::size_t readNumberPrefix(std::string_view text, double& number);

// `text` as one decimal number and nothing else; none otherwise.
std::optional<double> readWholeNumber(std::string_view text);

// `value` with `decimals` digits after a decimal point, whatever the locale ("25.00", "-118.0"),
// right-aligned in `width` columns when it is shorter. The one number writer of the screens,
// the reports and the instrument commands.
std::string decimalText(double value, int decimals, std::size_t width = 0);

// `value` rounded to `decimals` digits after the point, so that the shortest text that reads
// back as it has those digits at most: a mean of 1.1822 readings is written "1.1822", never
// "1.1822000000000001". Values that are not finite are returned as they are.
double roundedTo(double value, int decimals);

}  // namespace rv
