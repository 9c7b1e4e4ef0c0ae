#!/usr/bin/env bash
# The built program's command line and its refusal to run without a terminal.
set -u
program=$1
failures=0
check() {  # description, expected status, actual status
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: status $3, expected $2"
    failures=$((failures + 1))
  fi
}

out=$("$program" --help </dev/null 2>/dev/null); check "--help" 0 $?
[[ $out == Usage:* ]] || { echo "FAIL: --help printed: $out"; failures=$((failures + 1)); }

out=$("$program" --version </dev/null 2>/dev/null); check "--version" 0 $?
[[ $out == *" 1.20" ]] || { echo "FAIL: --version printed: $out"; failures=$((failures + 1)); }

out=$("$program" -h </dev/null 2>/dev/null); check "-h" 0 $?
[[ $out == Usage:* ]] || { echo "FAIL: -h printed: $out"; failures=$((failures + 1)); }
out=$("$program" -V </dev/null 2>/dev/null); check "-V" 0 $?
[[ $out == *" 1.20" ]] || { echo "FAIL: -V printed: $out"; failures=$((failures + 1)); }

# A usage error is two lines on standard error: what is wrong, and where help is.
name=$(basename "$program")
for bad in --verbose -x /dev/ttyUSB0 "--help --version"; do
  # shellcheck disable=SC2086
  err=$("$program" $bad </dev/null 2>&1 >/dev/null); check "argument $bad" 2 $?
  expected="Try '$name --help'."
  if [[ $(printf '%s\n' "$err" | wc -l) != 2 || $err != "$name: "*$'\n'"$expected" ]]; then
    echo "FAIL: $bad printed: $err"
    failures=$((failures + 1))
  fi
done

err=$("$program" </dev/null 2>&1 >/dev/null); check "stdin from /dev/null" 2 $?
lines=$(printf '%s\n' "$err" | wc -l)
[[ $lines == 1 && $err == *"standard input is not a terminal"* ]] \
  || { echo "FAIL: with stdin from /dev/null it printed: $err"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "command line checks passed"
exit $((failures > 0))
