#pragma once

namespace rv {

// What one measurement gave: a number, the instrument's own "no reading" (nothing to measure, an
// overload, the 9.91E37 of SCPI), or nothing usable because the instrument did not answer, the
// connection is down or the reply was not a number.
enum class ReadingKind {
  value,
  noReading,
  notAnswering,
};

// One typed measurement. `value` holds a number only when kind is ReadingKind::value; it is in
// the unit the operation names (power in W, deviation in kHz).
struct Reading {
  ReadingKind kind = ReadingKind::notAnswering;
  double value = 0.0;

  static Reading of(double number) { return {ReadingKind::value, number}; }
  static Reading none() { return {ReadingKind::noReading, 0.0}; }
  static Reading failed() { return {ReadingKind::notAnswering, 0.0}; }

  bool hasValue() const { return kind == ReadingKind::value; }
  bool operator==(const Reading&) const = default;
};

}  // namespace rv
