#!/usr/bin/env bash
# --auto on the trainer with a radio of a new seed: every band is brought inside tolerance by the
# search, the report says PASS on every row, and every stored value is the one a hand alignment
# to the same targets ends on: the value whose reading is the target itself.
set -u
trainer=$1
data_dir=$2
session=auto
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

seed=${RV_SEED:-$(( (RANDOM << 15) | RANDOM ))}
on_fail() { echo "(seed $seed)"; cat "$work"/state/rv2150qz/trainer/*.log 2>/dev/null | tail -5; }

cd "$data_dir" || exit 1
tm new-session -d -s "$session" -x 80 -y 25 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --seed $seed --test-set perfect --auto \
   --operator Tess --label SN-$seed; echo \$? > '$work/status'; sleep 60" || exit 1

answer_start_up
# The squelch meter is the last item: its store ends the automatic run.
waited=0
until grep -qs "item 8 band 1 address 000F" "$work"/state/rv2150qz/trainer/*.log; do
  [ "$waited" -ge 1200 ] && fail "the automatic run did not reach the squelch store in 120 s"
  sleep 0.1
  waited=$((waited + 1))
done
# The closing screen: every band passed and the squelch level was set, the transmitter off; any
# key leaves the program.
expect_text "END OF THE AUTOMATIC RUN"
grep -q "PASS      19" <(screen) && grep -q "SET       1" <(screen) \
  && grep -q "The transmitter is off." <(screen) \
  || fail "the closing screen does not tell 19 PASS, 1 SET and the transmitter off"
tm send-keys -t "$session" x
status=$(exit_status_in "$work/status")
[ "$status" = 0 ] || fail "exit status $status"
closing=$(tm capture-pane -p -J -S -60 -t "$session")

report=$(ls "$work"/state/rv2150qz/trainer/reports/SN-"$seed"_*.json 2>/dev/null | head -1)
[ -n "$report" ] || fail "no report named after the run's label"
grep -qF "report:  ${report%.json}.txt" <<<"$closing" || fail "the report's path was not printed"
python3 - "$report" <<'PY' || fail "the report is not all PASS"
import json, sys
report = json.load(open(sys.argv[1]))
rows = report["rows"]
# The squelch level has no target: it is SET.
bad = [(r["name"], r["band"], r["verdict"]) for r in rows
       if r["verdict"] != ("SET" if r["item"] == 8 else "PASS")]
if len(rows) != 20 or bad or report["operator"] != "Tess":
    print("rows:", len(rows), "not PASS:", bad)
    sys.exit(1)
auto = [r for r in rows if r["item"] != 8]
if not all(r["automatic"] and 1 <= len(r["tried"]) <= 12 for r in auto):
    print("a band was not found by the search within 12 values")
    sys.exit(1)
if report["version"] != 3 or report["mode"] != "align" or not all(r["asFound"] and r["asLeft"] for r in auto):
    print("not a version 3 alignment with as found and as left on every band")
    sys.exit(1)
squelch = rows[-1]
if squelch["unit"] != "" or squelch["generatorDbm"] is None or report["summary"]["overall"] != "PASS":
    print("the squelch row is no level set with the generator's level, or the run is not PASS")
    sys.exit(1)
# Every reading has the digits the test set gave: none of a double's binary noise.
text = open(sys.argv[1]).read()
import re
noisy = [n for n in re.findall(r"-?\d+\.\d+", text) if len(n.split(".")[1]) > 6]
if noisy:
    print("numbers with binary noise:", noisy[:5])
    sys.exit(1)
PY
csv=${report%.json}.csv
[ "$(wc -l <"$csv")" = 21 ] && head -c 5 "$csv" | grep -q "^date," || fail "the CSV is not a heading and 20 bands"
# The bench's summary: every setting in tolerance, and every band of items 2 to 7 reading its
# target exactly, as the value a hand alignment would choose does.
summary=$(grep -E "^ (TX POWER|MIC|TX LIMITING|MODULATION|TONE|LTR|SQUELCH)" <<<"$closing")
[ "$(wc -l <<<"$summary")" = 20 ] || fail "the summary has not 20 settings: $summary"
grep -v "in tolerance$" <<<"$summary" && fail "a setting is out of tolerance"
while read -r line; do
  reads=$(awk '{print $(NF-4)}' <<<"$line")
  target=$(awk '{print $(NF-2)}' <<<"$line" | cut -d+ -f1)
  [ "$reads" = "$target" ] || fail "not at the hand alignment's value: $line"
done < <(grep -v SQUELCH <<<"$summary")

# On a bench whose power climbs steeply (square, knee): every band inside tolerance by the bench's
# own figure, and no power reading above the limit at a value the search set (the perfect test set
# reads the true figure; the first value is the radio as found). Square a second time under the
# same label: the earlier report gives each band its first guess, so even the first band of each
# item from 3 to 7, which has no band before it to learn from, takes two values at the most.
# The records that hold a squelch store: a run under a label used before finds one there already.
stored() { grep -ls "item 8 band 1 address 000F" "$work"/curves/rv2150qz/trainer/*.log 2>/dev/null | wc -l; }
run_curve() {  # CURVE LABEL
  tm kill-server
  rm -f "$work/status"
  local before
  before=$(stored)
  tm new-session -d -s "$session" -x 80 -y 25 \
    "TERM=xterm-256color XDG_STATE_HOME='$work/curves' '$trainer' --seed $seed \
     --test-set perfect,curve=$1 --auto --label $2; echo \$? > '$work/status'; sleep 60" || exit 1
  answer_start_up
  local waited=0
  until [ "$(stored)" -gt "$before" ]; do
    [ "$waited" -ge 1200 ] && fail "curve=$1: the automatic run did not reach the squelch store"
    sleep 0.1
    waited=$((waited + 1))
  done
  expect_text "END OF THE AUTOMATIC RUN"
  tm send-keys -t "$session" x
  status=$(exit_status_in "$work/status")
  [ "$status" = 0 ] || fail "curve=$1: exit status $status"
  summary=$(tm capture-pane -p -J -S -60 -t "$session" |
    grep -E "^ (TX POWER|MIC|TX LIMITING|MODULATION|TONE|LTR|SQUELCH)")
  [ "$(wc -l <<<"$summary")" = 20 ] || fail "curve=$1: the summary has not 20 settings: $summary"
  grep -v "in tolerance$" <<<"$summary" && fail "curve=$1: a setting is out of tolerance"
}
check_curve_report() {  # LABEL HISTORY(0/1)
  report=$(ls -t "$work"/curves/rv2150qz/trainer/reports/"$1"_*.json | head -1)
  python3 - "$report" "$2" <<'PY' || fail "$1: the report is not as expected"
import json, statistics, sys
rows = json.load(open(sys.argv[1]))["rows"]
over = []
for r in rows:
    if r["item"] != 2:
        continue
    searched = r["tried"][1:] if r["tried"] and r["tried"][0]["value"] == r["startValue"] else r["tried"]
    over += [(r["band"], t["value"], x) for t in searched for x in t["readings"] if x > 27.0]
values = [len({t["value"] for t in r["tried"]}) for r in rows if 2 <= r["item"] <= 7]
first = {}
for r in rows:
    first.setdefault(r["item"], len({t["value"] for t in r["tried"]}))
guessed = sys.argv[2] == "0" or all(first[item] <= 2 for item in range(3, 8))
bad = [(r["band"], r["verdict"]) for r in rows if r["verdict"] != ("SET" if r["item"] == 8 else "PASS")]
if over or bad or statistics.median(values) > 3 or not guessed:
    print("over the limit:", over, "not PASS:", bad, "values:", values, "first bands:", first)
    sys.exit(1)
PY
}
run_curve square SQ-$seed
check_curve_report SQ-$seed 0
run_curve knee KN-$seed
check_curve_report KN-$seed 0
run_curve square SQ-$seed
check_curve_report SQ-$seed 1

# A run ended by a signal in the middle of a search still leaves its report, whole, with the band
# it was in ABORTED, every band of items 2 to 7 it did not reach NOT DONE, and says why.
tm kill-server
rm -f "$work/status"
tm new-session -d -s "$session" -x 80 -y 25 \
  "sh -c 'echo \$\$ > \"$work/pid\"; TERM=xterm-256color XDG_STATE_HOME=\"$work/signal\" \
   exec \"$trainer\" --seed $seed --auto --label killed'; echo \$? > '$work/status'; sleep 60" \
  || exit 1
answer_start_up
expect_text "ADJUST THE MIC. SENSITIVITY" 60
expect_text "SEARCHING"
kill -TERM "$(cat "$work/pid")"
status=$(exit_status_in "$work/status")
[ "$status" = 143 ] || fail "exit status $status after SIGTERM"
report=$(ls "$work"/signal/rv2150qz/trainer/reports/killed_*.json 2>/dev/null | head -1)
[ -n "$report" ] || fail "no report after SIGTERM"
python3 - "$report" <<'PY' || fail "the report after SIGTERM is not as expected"
import json, sys
report = json.load(open(sys.argv[1]))
rows = report["rows"]
verdicts = [(r["item"], r["verdict"]) for r in rows]
unreached = [(3, "NOT DONE")] + [(i, "NOT DONE") for i in (4, 5, 6) for _ in range(4)] + [(7, "NOT DONE")] * 2
if verdicts != [(2, "PASS")] * 3 + [(3, "ABORTED")] + unreached:
    print(verdicts)
    sys.exit(1)
if report["interrupted"] != "a signal ended the run" or report["summary"]["overall"] != "INCOMPLETE":
    print(report["interrupted"], report["summary"])
    sys.exit(1)
PY
echo "automatic alignment of seed $seed passed"
