#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adjust/AlignmentTargets.h"
#include "adjust/SearchRunner.h"
#include "core/NumberText.h"
#include "core/WallClock.h"

namespace rv {

// One instrument of the bench as the run found it.
struct ReportInstrument {
  std::string role;            // "service monitor", "generator"
  std::string address;         // the URI it was reached at
  std::string identity;        // its *IDN? answer
  std::string driver;          // the driver section chosen for it
  std::string calibrationDue;  // --calibration-due, YYYY-MM-DD; empty when not given
  bool calibrationPast = false;
};

// SET is the squelch meter's: it stores the level the radio reads at the generator's level, with
// no target to pass or fail.
enum class Verdict { pass, fail, notDone, aborted, set };
inline constexpr int verdictKinds = 5;

// The word a verdict is printed as: PASS, FAIL, NOT DONE, ABORTED, SET.
std::string_view verdictText(Verdict verdict);
std::optional<Verdict> verdictFromText(std::string_view text);

// The mean and the standard deviation of a value's readings.
struct ReadingSummary {
  double mean = 0;
  double deviation = 0;
  int count = 0;
};

// A summary of `readings`; none when there are none.
std::optional<ReadingSummary> summaryOf(const std::vector<double>& readings);

// One band or pass that was opened, by the search or by hand with the instrument on.
struct ReportRow {
  int item = 0;      // the menu item, 2 to 8
  std::string name;  // "TX POWER"
  std::string band;  // "band 1 455.0250 NARROW"
  std::string unit;  // "W", "kHz"; empty for the squelch level, a byte
  int maximum = 0;   // the top of the value's range
  std::optional<Target> target;
  int startValue = 0;
  int finalValue = 0;                     // the value stored, or left on the radio
  std::optional<ReadingSummary> asFound;  // at the start value, before any change
  std::optional<ReadingSummary> asLeft;   // at the value the band ends on
  std::vector<MeasuredValue> tried;       // every value measured, in order, with its readings
  double keyedSeconds = 0;
  bool automatic = false;  // found by the search, not by hand
  Verdict verdict = Verdict::notDone;
  std::string note;                    // why a row is NOT DONE or ABORTED, or "OUT OF TOLERANCE"
  std::optional<double> generatorDbm;  // the squelch meter's: the generator's level fed to it
};

// True for the squelch meter's row, whose value is a level byte and not a reading in a unit.
bool isLevelRow(const ReportRow& row);

// Whether a run aligned the radio, only checked it (--verify), or aligned and then checked it
// (--auto --verify: one row a band, as found from the alignment, as left from the check).
enum class ReportMode { align, verify, alignVerify };

// The report of one run with an instrument on the bench.
struct AlignmentReport {
  std::string program;   // "rv2150qz 1.20"
  bool trainer = false;  // made by the trainer, of a simulated radio
  ReportMode mode = ReportMode::align;
  LocalTime started;
  std::string radioLabel;
  std::string operatorName;
  std::string bench;              // the bench PC's host name
  std::string archive;            // the archive's file name; empty when none was taken
  std::vector<std::string> shop;  // the shop's name and address lines; empty when not given
  std::string customer;
  std::string workOrder;
  std::string interrupted;           // why the run ended before its end; empty when it did not
  std::optional<int> valuesChanged;  // memory values left other than found; none when unknown
  std::vector<ReportInstrument> instruments;
  std::vector<ReportRow> rows;
};

// The verdict of a row that ended normally: PASS when its as-left reading lies within tolerance.
Verdict verdictOf(const ReportRow& row);

// How a row's final value was reached: "search", "by hand", or "checked" in a verify report,
// where nothing was changed ("search, checked" after --auto --verify); the squelch level is "the
// meter's steady reading".
std::string_view howMeasured(const ReportRow& row, ReportMode mode);

// The word a mode is written as in every form: align, verify, align+verify.
std::string_view modeText(ReportMode mode);
std::optional<ReportMode> modeFromText(std::string_view text);

// How many rows of `report` have each verdict, in the order of Verdict.
struct VerdictCounts {
  int of[verdictKinds] = {};
  int operator[](Verdict verdict) const { return of[static_cast<int>(verdict)]; }
};
VerdictCounts verdictCounts(const AlignmentReport& report);
// "20 bands: 18 PASS, 1 FAIL, 1 NOT DONE, 0 ABORTED", with ", 1 SET" when a row is SET.
std::string verdictCountsText(const AlignmentReport& report);

// True for the verdicts of a band that needs nothing more: PASS, and SET.
bool isGood(Verdict verdict);

// The report's verdict as a whole: "PASS" when every band is PASS or SET and the run was not
// interrupted, "FAIL" when any band failed, "INCOMPLETE" otherwise.
std::string_view overallVerdict(const AlignmentReport& report);

// The memory values the report's rows left other than found: the one count, see ValueChanges.
int valuesChangedOf(const std::vector<ReportRow>& rows);

}  // namespace rv
