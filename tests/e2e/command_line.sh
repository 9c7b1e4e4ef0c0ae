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
for bad in --verbose -x /dev/ttyUSB0 "--help --version" --ask-serial; do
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

# A faulty targets file is refused with its line before anything else happens.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf '[transmit power]\nband 1 = 25 0.5 kHz\n' >"$folder/targets.ini"
err=$(XDG_CONFIG_HOME=$folder/none "$program" --targets "$folder/targets.ini" </dev/null 2>&1 >/dev/null)
check "a faulty targets file" 1 $?
[[ $err == *"targets.ini, line 2: the target is in W or mW, not \"kHz\""* ]] \
  || { echo "FAIL: the faulty targets file gave: $err"; failures=$((failures + 1)); }

# --list-instruments reads the drivers first and refuses a faulty file before it searches.
printf '[generic]\nmeasure_power = *RST\n' >"$folder/drivers.ini"
err=$(XDG_CONFIG_HOME=$folder/none "$program" --list-instruments \
  --instrument-drivers "$folder/drivers.ini" </dev/null 2>&1 >/dev/null)
check "--list-instruments with a faulty drivers file" 1 $?
[[ $err == "$name: the drivers file $folder/drivers.ini"* ]] \
  || { echo "FAIL: --list-instruments with a faulty drivers file gave: $err"; failures=$((failures + 1)); }
# The search broadcasts on every interface the program sees, so it runs only in a network
# namespace of its own that has the loopback alone: a test sends nothing beyond this machine.
# What that loopback has is not known here: either instrument lines, or where it looked.
if unshare -n true 2>/dev/null; then
  out=$(XDG_CONFIG_HOME=$folder/none unshare -n sh -c 'ip link set lo up && exec "$@"' sh \
    "$program" --list-instruments </dev/null 2>"$folder/err")
  status=$?
else
  echo "skipped: --list-instruments on this host (no network namespace of its own can be made)"
  status=skipped
fi
err=$(cat "$folder/err" 2>/dev/null)
if [ $status = skipped ]; then
  :
elif [ $status = 0 ]; then
  grep -qvE '^[a-z0-9]+://[^ ]+  .+  driver [^ ]+' <<<"$out" \
    && { echo "FAIL: --list-instruments printed: $out"; failures=$((failures + 1)); }
else
  check "--list-instruments finding nothing" 1 $status
  [[ $err == "$name: no instruments found; searched: VXI-11 broadcast on "*"serial lines not asked"* ]] \
    || { echo "FAIL: --list-instruments finding nothing gave: $err"; failures=$((failures + 1)); }
fi

# --auto needs a test set; the trainer always has its own.
if [[ $program != *trainer ]]; then
  err=$(XDG_CONFIG_HOME=$folder/none "$program" --auto </dev/null 2>&1 >/dev/null)
  check "--auto without an instrument" 1 $?
  [[ $err == *"--auto needs a test set"* ]] \
    || { echo "FAIL: --auto without an instrument gave: $err"; failures=$((failures + 1)); }
fi

# --report redraws the text, HTML and CSV forms of a JSON report beside it, the second time in
# place of the first; a report of version 1 reads its "before" as as found and its "after" as
# as left.
cat >"$folder/old.json" <<'JSON'
{"format":"rv2150qz alignment report","version":1,"program":"rv2150qz 1.20",
 "started":"2026-12-22T10:15:02","radio":"SN4711","operator":"Dana","archive":"",
 "instruments":[],"rows":[{"item":6,"name":"TONE DEVIATION","band":"band 1 455.0250 NARROW",
 "unit":"kHz","maximum":6,"target":{"value":0.75,"tolerance":0.08},"startValue":3,
 "finalValue":4,"before":{"mean":0.61,"deviation":0.01,"count":3},
 "after":{"mean":0.76,"deviation":0.0,"count":3},
 "tried":[{"value":4,"readings":[0.76,0.76,0.76]}],"keyedSeconds":1.5,"automatic":true,
 "verdict":"PASS","note":""}]}
JSON
for time in 1 2; do
  out=$(XDG_STATE_HOME=$folder/state "$program" --report "$folder/old.json" </dev/null 2>&1)
  check "--report" 0 $?
done
reports=$folder
[ "$(ls "$folder" | grep -c '^old')" = 4 ] \
  || { echo "FAIL: --report twice left: $(ls "$folder")"; failures=$((failures + 1)); }
[ -e "$folder/state" ] && { echo "FAIL: --report wrote into the state folder"; failures=$((failures + 1)); }
csv_row='2026-12-22 10:15:02,SN4711,,Dana,align,rv2150qz 1.20,6,TONE DEVIATION,band 1 455.0250 NARROW,0.750,0.080,kHz,0.610,0.760,3,4,PASS,,,,,'
grep -q "as found 0.610 +- 0.010 kHz   as left 0.760 +- 0.000 kHz" "$reports/old.txt" \
  && grep -q "<svg" "$reports/old.html" && [ "$(sed -n 2p "$reports/old.csv")" = "$csv_row"$'\r' ] \
  && grep -qF "$reports/old.csv" <<<"$out" \
  || { echo "FAIL: --report printed $out and wrote: $(ls -R "$folder")"; failures=$((failures + 1)); }
# With --archive-dir the forms go into its reports folder.
out=$("$program" --report "$folder/old.json" --archive-dir "$folder/shop" </dev/null 2>&1)
check "--report --archive-dir" 0 $?
[ -f "$folder/shop/reports/old.html" ] \
  || { echo "FAIL: --report --archive-dir printed $out"; failures=$((failures + 1)); }

# A file that is no report of this program: one line naming it and what is wrong; 2 when it
# cannot be read at all, 1 when it is read and is no report.
echo '{"format":"something else"}' >"$folder/other.json"
echo '[1, 2]' >"$folder/array.json"
sed 's/"version":1/"version":9/' "$folder/old.json" >"$folder/v9.json"
printf 'root:x:0:0:root:/root:/bin/bash\n' >"$folder/passwd"
mkdir -p "$folder/adir.json"
while IFS='|' read -r file status says; do
  err=$(XDG_STATE_HOME=$folder/state "$program" --report "$folder/$file" </dev/null 2>&1)
  check "--report $file" "$status" $?
  [[ $(wc -l <<<"$err") == 1 && $err == *"$folder/$file"*"$says"* && $err != *exception* ]] \
    || { echo "FAIL: --report $file said: $err"; failures=$((failures + 1)); }
done <<'TABLE'
passwd|1|not JSON (at byte 1)
other.json|1|JSON, but not a report of this program
array.json|1|JSON, but not a report of this program
v9.json|1|a report of version 9, which this program does not read
missing.json|2|no such file or directory
adir.json|2|a folder, not a file
TABLE

# The real program never draws a trainer's report into the shop's folder.
sed 's/"rv2150qz 1.20"/"rv2150qz-trainer 1.20"/' "$folder/old.json" >"$folder/sim.json"
err=$("$program" --report "$folder/sim.json" --archive-dir "$folder/shop" </dev/null 2>&1)
if [[ $program == *trainer ]]; then
  check "the trainer's --report of its own report" 0 $?
else
  check "--report of a trainer report into the shop" 1 $?
  [[ $err == *"a trainer report, not drawn into the shop's folder"* && ! -e $folder/shop/reports/sim.html ]] \
    || { echo "FAIL: a trainer report into the shop's folder gave: $err"; failures=$((failures + 1)); }
fi

# The bench file: refused at start with its line, before the terminal is even looked at; shown
# with --show-bench, the command line over the file; the trainer reads a file of its own.
config=$folder/config
mkdir -p "$config/rv2150qz"
own=bench.ini
[[ $program == *trainer ]] && own=trainer-bench.ini
printf 'instrument = tcp://127.0.0.1:9\noperator = Dana\noperater = Kim\n' >"$config/rv2150qz/$own"
err=$(XDG_CONFIG_HOME=$config "$program" </dev/null 2>&1 >/dev/null)
check "a faulty bench file" 1 $?
[[ $err == *"/$own, line 3: no key \"operater\" is known"* ]] \
  || { echo "FAIL: the faulty bench file gave: $err"; failures=$((failures + 1)); }
printf 'instrument = tcp://127.0.0.1:9\noperator = Dana\narchive dir = shop\n' \
  >"$config/rv2150qz/bench.ini"
printf 'operator = Trainee\n' >"$config/rv2150qz/trainer-bench.ini"
out=$(XDG_CONFIG_HOME=$config "$program" --show-bench --operator Kim </dev/null 2>&1)
check "--show-bench" 0 $?
if [[ $program == *trainer ]]; then
  [[ $out == *"trainer-bench.ini"* && $out == *"= Kim   [command line]"* \
    && $out == *"(the simulated test set)   [default]"* && $out != *"Dana"* ]] \
    || { echo "FAIL: the trainer's --show-bench printed: $out"; failures=$((failures + 1)); }
else
  [[ $out == *"= tcp://127.0.0.1:9   [$config/rv2150qz/bench.ini:1]"* \
    && $out == *"= Kim   [command line]"* && $out == *"= $config/rv2150qz/shop   ["* \
    && $out == *"reports go to $config/rv2150qz/shop/reports"* ]] \
    || { echo "FAIL: --show-bench printed: $out"; failures=$((failures + 1)); }
  # --identify takes the bench file's instrument: it tries it (nothing answers on port 9).
  err=$(XDG_CONFIG_HOME=$config "$program" --identify </dev/null 2>&1 >/dev/null)
  check "--identify with the bench file's instrument" 1 $?
  [[ $err == *"tcp://127.0.0.1:9"* ]] \
    || { echo "FAIL: --identify with the bench file gave: $err"; failures=$((failures + 1)); }
  err=$(XDG_CONFIG_HOME=$folder/none "$program" --identify </dev/null 2>&1 >/dev/null)
  check "--identify without an instrument" 2 $?
fi
err=$("$program" --bench-file "$folder/missing.ini" </dev/null 2>&1 >/dev/null)
check "--bench-file of no file" 2 $?

[ "$failures" -eq 0 ] && echo "command line checks passed"
exit $((failures > 0))
