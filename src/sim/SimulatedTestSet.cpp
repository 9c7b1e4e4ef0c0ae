/*
 * Plays a service monitor on a command line: show() takes in bench snapshots and answer() turns
 * each SCPI line into a reply or nothing. A snapshot sets the targets of two settling figures, and
 * a measurement query reads them at the clock's present time, with dropouts and noise applied.
 * Setting commands store generator values without replying, so a refused one shows only in the
 * error queue. The class has no lock of its own, so callers on several threads must serialise
 * their calls.
 */
#include "sim/SimulatedTestSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/NumberText.h"

namespace rv {
namespace {

constexpr std::string_view notANumber = "9.91E37";
constexpr std::size_t errorQueueSize = 10;

// The step through unsigned char matters: toupper is undefined for a negative char, which bytes
// above 127 can be.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return goes too, so a line ended by CR LF and split at LF still matches its
  // header.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// With a point whatever the locale, as SCPI writes numbers.
std::string number(double value, int decimals) {
  // The longest finite double has 309 digits before the point, so sign, point and the few decimals
  // asked for here fit and the error code needs no check.
  char text[400];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

constexpr std::string_view powerQuery = "MEAS:RFR:POW?";
constexpr std::string_view deviationQuery = "MEAS:AFR:FM?";

// The header of a trimmed line, upper-cased: everything before the first blank.
std::string headerOf(std::string_view line) {
  return upper(line.substr(0, line.find(' ')));
}

}  // namespace

void SettlingFigure::moveTo(double figure, Instant now, Duration timeConstant) {
  // A repeated target leaves the running curve alone, so show() may be called as often as the
  // screen refreshes.
  if (figure == to_) return;
  // Must come before the three assignments below, since at() reads them. A change in mid-settling
  // thus starts from the figure reached so far, not from the old target.
  from_ = at(now);
  to_ = figure;
  since_ = now;
  timeConstant_ = timeConstant;
}

double SettlingFigure::at(Instant now) const {
  // Without a time constant the new figure holds at once; with one, the old figure holds up to the
  // moment of the change.
  if (timeConstant_ <= Duration{0} || now <= since_)
    return timeConstant_ > Duration{0} ? from_ : to_;
  const double elapsed = std::chrono::duration<double>(now - since_).count();
  const double constant = std::chrono::duration<double>(timeConstant_).count();
  // From 0 to 5 W with a constant of 120 ms this gives 5 - 5/e, about 3.16 W, after 120 ms and
  // about 4.75 W after 360 ms.
  return to_ + (from_ - to_) * std::exp(-elapsed / constant);
}

// The clock is kept by address and must outlive the test set. The same seed repeats the same
// sequence of gaps and noise.
SimulatedTestSet::SimulatedTestSet(const TestSetSettings& settings, Clock& clock,
                                   std::uint32_t seed)
    : settings_(settings), clock_(&clock), draw_(seed ^ 0x5eed7e57u) {}

void SimulatedTestSet::show(const BenchSnapshot& snapshot) {
  const Instant now = clock_ != nullptr ? clock_->now() : Instant{0};
  // Unkeyed, the wattmeter falls to nothing; the deviation meter keeps its last figure.
  power_.moveTo(snapshot.keyed ? snapshot.powerWatts : 0.0, now, settings_.settle);
  if (snapshot.keyed && snapshot.deviationKHz)
    deviation_.moveTo(*snapshot.deviationKHz, now, settings_.settle);
  snapshot_ = snapshot;
}

// Trims and upper-cases as answer() does, so both recognise the same queries. An unkeyed
// transmitter still costs the full time, though the reply will be no figure.
Duration SimulatedTestSet::measuringTime(std::string_view line) const {
  if (silent_) return Duration{0};
  const std::string header = headerOf(trim(line));
  return header == powerQuery || header == deviationQuery ? settings_.measure : Duration{0};
}

std::optional<double> SimulatedTestSet::readNow(const SettlingFigure& figure, double tolerance) {
  const Instant now = clock_ != nullptr ? clock_->now() : Instant{0};
  double value = figure.at(now);
  // A gap is drawn afresh for each reading: with 200, a 0 out of 0 to 199 comes once in 200 on
  // average, not at every 200th.
  if (settings_.dropout > 0 &&
      std::uniform_int_distribution<int>(0, settings_.dropout - 1)(draw_) == 0) {
    return std::nullopt;
  }
  // A noise of 1/6 and a tolerance of 0.3 W scatter by 0.05 W. Zero is kept out because the
  // distribution needs a positive deviation.
  if (settings_.noise > 0 && tolerance > 0)
    value += std::normal_distribution<double>(0.0, settings_.noise * tolerance)(draw_);
  return std::max(value, 0.0);
}

void SimulatedTestSet::pushError(int code, std::string_view text) {
  // A full queue drops its oldest entry, so the ten newest remain.
  if (errors_.size() >= errorQueueSize) errors_.pop_front();
  errors_.push_back(std::to_string(code) + ",\"" + std::string(text) + "\"");
}

// The target is written only after the text has been read as a number; a refused argument keeps
// the old setting.
bool SimulatedTestSet::setNumber(std::string_view argument, double& target) {
  const std::optional<double> value = readWholeNumber(argument);
  if (!value) {
    pushError(-224, "Illegal parameter value");
    return false;
  }
  target = *value;
  return true;
}

bool SimulatedTestSet::setSwitch(std::string_view argument, bool& target) {
  const std::string word = upper(argument);
  if (word == "ON" || word == "1") {
    target = true;
  } else if (word == "OFF" || word == "0") {
    target = false;
  } else {
    pushError(-224, "Illegal parameter value");
    return false;
  }
  return true;
}

std::optional<std::string> SimulatedTestSet::answer(std::string_view line) {
  line = trim(line);
  const std::size_t blank = line.find(' ');
  const std::string header = headerOf(line);
  const std::string_view argument =
      blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank + 1));
  // The trainer's own control, heard even while silent: SIM:SIL ON stops every answer.
  if (header == "SIM:SIL") {
    // A bad argument is queued even while silent and can be read once replies are on again.
    setSwitch(argument, silent_);
    return std::nullopt;
  }
  if (silent_) return std::nullopt;

  if (header == "*IDN?") return std::string(identity);
  if (header == "*OPC?") return "1";
  if (header == "*CLS") {
    errors_.clear();
    return std::nullopt;
  }
  if (header == "SYST:ERR?") {
    if (errors_.empty()) return "0,\"No error\"";
    // Reading an entry removes it, so a client repeats the query until it gets code 0.
    std::string entry = errors_.front();
    errors_.pop_front();
    return entry;
  }
  if (header == powerQuery) {
    // Tested before readNow(), so an unkeyed query uses up no random draw.
    if (!snapshot_.keyed) return std::string(notANumber);
    const std::optional<double> watts = readNow(power_, snapshot_.powerTolerance);
    return watts ? number(*watts, 3) : std::string(notANumber);
  }
  if (header == deviationQuery) {
    if (!snapshot_.keyed || !snapshot_.deviationKHz) return std::string(notANumber);
    const std::optional<double> kHz = readNow(deviation_, snapshot_.deviationTolerance);
    // The bench counts in kHz and the reply in Hz: 2.5 becomes "2500.0".
    return kHz ? number(*kHz * 1000.0, 1) : std::string(notANumber);
  }
  if (header == "RFG:FREQ?") return number(generator_.rfHertz, 0);
  if (header == "RFG:AMPL?") return number(generator_.rfDbm, 1);
  if (header == "RFG:OUTP?") return generator_.rfOn ? "1" : "0";
  if (header == "AFG1:OUTP?") return generator_.afOn ? "1" : "0";
  if (header == "RFG:FREQ")
    setNumber(argument, generator_.rfHertz);
  else if (header == "RFG:AMPL")
    setNumber(argument, generator_.rfDbm);
  else if (header == "RFG:OUTP")
    setSwitch(argument, generator_.rfOn);
  else if (header == "AFG1:FREQ")
    setNumber(argument, generator_.afHertz);
  else if (header == "AFG1:LEV")
    setNumber(argument, generator_.afMillivolts);
  else if (header == "AFG1:OUTP")
    setSwitch(argument, generator_.afOn);
  else if (header == "*RST")
    pushError(-200, "Execution error; the bench keeps its set-up");
  else
    pushError(-113, "Undefined header");
  return std::nullopt;
}

}  // namespace rv
