#include "core/NumberText.h"

#include <charconv>
#include <cmath>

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

std::string decimalText(double value, int decimals, std::size_t width) {
  // std::to_chars never reads the locale, which the terminal's set-up sets from the environment:
  // printf would write "25,00" under a comma-decimal locale.
  char text[512];  // room for any double in fixed notation
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "?";
  std::string written(text, end);
  if (written.size() < width) written.insert(0, width - written.size(), ' ');
  return written;
}

double roundedTo(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const std::string text = decimalText(value, decimals);
  double rounded = value;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

}  // namespace rv
