/*
 * Reads the text of the --test-set option into settings and describes settings in a short summary.
 * The parser takes comma-separated items from left to right, and setItem() checks and stores one
 * at a time, so a later item overrides an earlier one with the same key. The first bad item ends
 * the parse with a phrase for the user and no settings.
 */
#include "sim/TestSetSettings.h"

#include <cmath>
#include <cstdio>

#include "core/NumberText.h"

namespace rv {

namespace {

constexpr int longestMs = 10000;
// A reply later than this would pass the program's reply time-out: a test set that is gone.
constexpr int longestMeasureMs = 1500;
constexpr int mostDropout = 1000000;
constexpr double mostNoise = 2.0;

// A whole number of milliseconds from 0 to `longest`.
std::optional<Duration> milliseconds(std::string_view text, int longest) {
  // The range is checked before the cast to int, which is undefined for a value that does not fit.
  // Comparing with floor refuses fractions such as 1.5, and NaN as well, since it equals nothing.
  const std::optional<double> number = readWholeNumber(text);
  if (!number || *number < 0 || *number > longest || *number != std::floor(*number))
    return std::nullopt;
  return std::chrono::milliseconds(static_cast<int>(*number));
}

// Sets the key of one "KEY=VALUE" item; false with `problem` set when it cannot.
bool setItem(std::string_view item, TestSetSettings& settings, std::string& problem) {
  // Without an equals sign the whole item becomes the key and the value stays empty; the check
  // below refuses that before the key is looked at.
  const std::size_t equals = item.find('=');
  const std::string key(item.substr(0, equals));
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
  const std::string shown = "'" + std::string(item) + "'";
  // This also catches the empty item left by a trailing comma, and "perfect" anywhere but in first
  // place: "noise=0,perfect" fails here.
  if (equals == std::string_view::npos || value.empty()) {
    problem = shown +
              " is no KEY=VALUE (noise=F, measure=MS, settle=MS, dropout=N, curve=NAME, "
              "deviation-curve=NAME) nor perfect";
    return false;
  }
  if (key == "noise") {
    const std::optional<double> noise = readWholeNumber(value);
    if (!noise || *noise < 0 || *noise > mostNoise) {
      problem = shown + ": the noise is a fraction of the tolerance from 0 to 2";
      return false;
    }
    settings.noise = *noise;
  } else if (key == "measure" || key == "settle") {
    // The two keys share a check but not a limit: settle=2000 is accepted, measure=2000 is
    // refused.
    const int longest = key == "measure" ? longestMeasureMs : longestMs;
    const std::optional<Duration> time = milliseconds(value, longest);
    if (!time) {
      problem =
          shown + ": " + key + " is a whole number of ms from 0 to " + std::to_string(longest);
      return false;
    }
    (key == "measure" ? settings.measure : settings.settle) = *time;
  } else if (key == "dropout") {
    // N = 1 is refused because readNow() would then draw from 0 to 0 and turn every reading into a
    // gap; 0 switches gaps off.
    const std::optional<double> every = readWholeNumber(value);
    if (!every || *every < 0 || *every > mostDropout || *every != std::floor(*every) ||
        *every == 1) {
      problem = shown + ": dropout is one reading in N, N from 2 to 1000000 (0: never)";
      return false;
    }
    settings.dropout = static_cast<int>(*every);
  } else if (key == "curve") {
    // The lookup decides which names count; the message below and the help text list them by hand
    // and must be kept in step with it.
    const std::optional<PowerCurve> curve = powerCurveNamed(value);
    if (!curve) {
      problem = shown + ": the power curve is straight, flattening, square, knee or s";
      return false;
    }
    settings.curves.power = *curve;
  } else if (key == "deviation-curve") {
    const std::optional<DeviationCurve> curve = deviationCurveNamed(value);
    if (!curve) {
      problem = shown + ": the deviation curve is straight or flattening";
      return false;
    }
    settings.curves.deviation = *curve;
  } else {
    problem = shown +
              ": no such key; the keys are noise, measure, settle, dropout, curve and "
              "deviation-curve";
    return false;
  }
  return true;
}

}  // namespace

std::optional<TestSetSettings> parseTestSetSettings(std::string_view text, std::string& problem) {
  // Default construction gives the realistic test set, which the items then change.
  TestSetSettings settings;
  bool first = true;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // Replaces all the settings, which is why it may only come first: "perfect,noise=0.5" keeps
    // exact timing and adds scatter alone.
    if (first && item == "perfect") {
      settings = TestSetSettings::perfect();
    } else if (!setItem(item, settings, problem)) {
      return std::nullopt;
    }
    first = false;
    // Must return before the prefix is removed: npos + 1 wraps to 0, so the last item would be
    // parsed again without end.
    if (comma == std::string_view::npos) return settings;
    text.remove_prefix(comma + 1);
  }
}

std::string testSetSummary(const TestSetSettings& settings) {
  // Perfect means equal in every field, curves included, so "perfect,dropout=50" is summed up in
  // figures.
  if (settings.isPerfect()) return "PERFECT TEST SET";
  // These are the code page 437 positions of the two Greek letters, not UTF-8; the casts are
  // needed because both exceed a signed char.
  constexpr char sigma = static_cast<char>(229);
  constexpr char tau = static_cast<char>(231);
  char text[96];
  const auto ms = [](Duration d) {
    // The format below uses %ld, so the count must be exactly a long whatever type the duration
    // counts in.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  // The temporary string from decimalText lives until the call ends, so its c_str() stays valid.
  // The format's last blank separates the dropout text added after it.
  std::snprintf(text, sizeof text, "%c %s tol %ld ms %c %ld ms ", sigma,
                decimalText(settings.noise, 2).c_str(), ms(settings.measure), tau,
                ms(settings.settle));
  std::string summary = text;
  summary += settings.dropout == 0 ? "no gaps" : "1/" + std::to_string(settings.dropout);
  return summary;
}

// The figures quoted here repeat the defaults of TestSetSettings by hand: a changed default needs
// a changed text.
std::string testSetHelpText() {
  return "The simulated test set (--test-set) is realistic unless told otherwise: each reading\n"
         "takes measure=150 ms, scatters with noise=0.1667 of the band's tolerance (one standard\n"
         "deviation, drawn from --seed), follows a change with a time constant of settle=120 ms,\n"
         "one reading in dropout=200 is \"no reading\", and power flattens towards the top of its\n"
         "range. --test-set KEY=VALUE[,KEY=VALUE...] changes those (noise=0 and dropout=0 turn\n"
         "them off); --test-set perfect answers at once with the bench's exact figure, and\n"
         "perfect,KEY=VALUE... adds only what the keys say.\n"
         "curve=NAME is how power follows its value: flattening (the default: straight up to\n"
         "the right value, each step above it adding less, like an output stage near its top),\n"
         "straight (every step the same; the perfect test set's), square (power with the square\n"
         "of the value above a dead zone, like a set drive voltage), knee (straight, then twice\n"
         "as steep from two values below the right one, like a saturating driver) or s (slow,\n"
         "steep in the middle, flat at the top); square, knee and s read 0 W below value 16.\n"
         "deviation-curve=NAME is straight (the default) or flattening (each step above the\n"
         "right value adding less, like a limiter compressing the audio).\n";
}

}  // namespace rv
