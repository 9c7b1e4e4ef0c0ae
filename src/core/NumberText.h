#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace rv {

// The decimal number at the start of `text`, as SCPI writes one: an optional sign ('+' too), digits
// with an optional point, an optional exponent; always with a point, whatever the locale. Sets
// `number` and returns how many characters it took, or 0 when `text` does not start with one.
std::size_t readNumberPrefix(std::string_view text, double& number);

// `text` as one decimal number and nothing else; none otherwise.
std::optional<double> readWholeNumber(std::string_view text);

}  // namespace rv
