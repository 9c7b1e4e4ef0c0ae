#include "core/NumberText.h"

#include <charconv>

namespace rv {

std::size_t readNumberPrefix(std::string_view text, double& number) {
  // from_chars takes no '+', which SCPI numbers may carry.
  const std::size_t sign = !text.empty() && text.front() == '+' ? 1 : 0;
  if (sign == 1 && (text.size() == 1 || text[1] == '-' || text[1] == '+')) return 0;
  const char* begin = text.data() + sign;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(begin, end, number);
  if (error != std::errc() || stop == begin) return 0;
  return static_cast<std::size_t>(stop - text.data());
}

std::optional<double> readWholeNumber(std::string_view text) {
  double number = 0;
  if (text.empty() || readNumberPrefix(text, number) != text.size()) return std::nullopt;
  return number;
}

}  // namespace rv
