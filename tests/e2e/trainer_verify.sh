#!/usr/bin/env bash
# The trainer on its realistic test sets: --auto --verify with the default test set ends every
# band inside tolerance by the bench model's own figure and its check passes (status 0); --verify
# alone on a fresh radio, with the default test set and with noise at a third of the tolerance and
# 300 ms per reading, stores nothing, keeps the archive and exits 3 on a radio that starts out of
# tolerance. Every row of the reports carries its readings as found and as left.
set -u
trainer=$1
data_dir=$2
session=verify
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

# The report's names of the readings at the start value (as found) and at the final one (as left).
as_found=asFound
as_left=asLeft
export as_found as_left

seed=${RV_SEED:-$(( (RANDOM << 15) | RANDOM ))}
on_fail() { echo "(seed $seed)"; }
cd "$data_dir" || exit 1

# run STATE OPTIONS...: one trainer run in a fresh session until it is back on the menu after its
# check of the LTR deviation and on its closing screen; then a key. Prints the exit status.
run() {
  local state=$1
  shift
  tm kill-server >/dev/null 2>&1
  rm -f "$work/status"
  tm new-session -d -s "$session" -x 80 -y 30 \
    "TERM=xterm-256color XDG_STATE_HOME='$work/$state' '$trainer' $*; echo \$? > '$work/status'; \
     sleep 60" || exit 1
  answer_start_up
  local waited=0
  until screen | grep -q "ADJUST THE LTR DEVIATION" && screen | grep -q "CHECKING"; do
    [ "$waited" -ge 3000 ] && fail "the check did not reach the LTR deviation in 300 s"
    sleep 0.1
    waited=$((waited + 1))
  done
  expect_text "END OF THE AUTOMATIC RUN" 60
  tm send-keys -t "$session" x
  exit_status_in "$work/status"
}

# check_rows REPORT ROWS: every row of the check has its readings as found and as left, alike,
# and a verdict of PASS or FAIL; prints the count of FAIL.
check_rows() {
  python3 - "$1" "$2" <<'PY'
import json, os, sys
rows = json.load(open(sys.argv[1]))["rows"]
found, left = os.environ["as_found"], os.environ["as_left"]
check = rows[-int(sys.argv[2]):]
bad = [r["band"] for r in check
       if not r.get(found) or r.get(found) != r.get(left) or r["verdict"] not in ("PASS", "FAIL")]
if bad or any(r["item"] == 8 for r in check):
    print("rows without equal readings as found and as left, or a squelch row:", bad)
    sys.exit(1)
print(sum(r["verdict"] == "FAIL" for r in check))
PY
}

# 1. Aligned, then checked, on the default test set: one report, one row a band, as found from
# the alignment and as left from the check.
status=$(run aligned --seed "$seed" --auto --verify --label AV)
[ "$status" = 0 ] || fail "--auto --verify ended with status $status"
closing=$(tm capture-pane -p -J -S -80 -t "$session")
summary=$(grep -E "^ (TX POWER|MIC|TX LIMITING|MODULATION|TONE|LTR|SQUELCH)" <<<"$closing")
[ "$(wc -l <<<"$summary")" = 20 ] || fail "the bench's summary has not 20 settings: $summary"
grep -v "in tolerance$" <<<"$summary" && fail "a setting is out of tolerance by the bench's figure"
report=$(ls "$work"/aligned/rv2150qz/trainer/reports/AV_*.json 2>/dev/null | head -1)
[ -n "$report" ] || fail "no report of the aligned run"
python3 - "$report" <<'PY' || fail "the aligned run's rows are not as expected"
import json, os, sys
report = json.load(open(sys.argv[1]))
rows = report["rows"]
found, left = os.environ["as_found"], os.environ["as_left"]
bad = [(r["item"], r["verdict"]) for r in rows if r["verdict"] != ("SET" if r["item"] == 8 else "PASS")]
if len(rows) != 20 or bad:
    print(len(rows), bad)
    sys.exit(1)
summary = report["summary"]
if report["mode"] != "align+verify" or summary["bands"] != 20 or summary["PASS"] != 19 or summary["SET"] != 1:
    print(report["mode"], summary)
    sys.exit(1)
if len({(r["item"], r["band"]) for r in rows}) != 20:
    print("a band has two rows")
    sys.exit(1)
# As found from the alignment: the search's first value; as left from the check of the value kept.
if not all(r.get(found) and r.get(left) and r["tried"][0]["value"] == r["startValue"] and
           r["tried"][-1]["value"] == r["finalValue"] for r in rows[:19]):
    print("an aligned band lacks its readings as found or as left")
    sys.exit(1)
PY
grep -q "^Mode       align+verify" "${report%.json}.txt" || fail "the text report does not say align+verify"
[ "$(cut -d, -f5 "${report%.json}.csv" | sort | uniq -c | awk '{print $1, $2}')" = "20 align+verify
1 mode" ] || fail "the CSV does not give each band once as align+verify"

# 2. Checked alone, on a fresh radio, with each realistic test set.
fresh=5  # a radio whose factory settings leave bands out of tolerance
for setting in default noise=0.3333,measure=300; do
  options="--seed $fresh --verify --label V"
  [ "$setting" = default ] || options="$options --test-set $setting"
  state=check-${setting%%,*}
  status=$(run "$state" $options)
  [ "$status" = 3 ] || fail "--verify ($setting) ended with status $status, not 3"
  closing=$(tm capture-pane -p -J -S -80 -t "$session")
  grep -qF "Test bench, radio V of seed $fresh: nothing was stored." <<<"$closing" \
    || fail "--verify ($setting) stored something"
  ls "$work/$state"/rv2150qz/trainer/*.dat >/dev/null 2>&1 || fail "--verify ($setting) took no archive"
  if grep -qs "address" "$work/$state"/rv2150qz/trainer/*.log; then
    fail "--verify ($setting) recorded a write"
  fi
  report=$(ls "$work/$state"/rv2150qz/trainer/reports/V_*.json 2>/dev/null | head -1)
  [ -n "$report" ] || fail "no report of --verify ($setting)"
  [ "$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["rows"]))' "$report")" = 19 ] \
    || fail "the check ($setting) has not 19 rows"
  failed=$(check_rows "$report" 19) || fail "the check ($setting): $failed"
  [ "$failed" -gt 0 ] || fail "the check ($setting) found no band out of tolerance on seed $fresh"
done
echo "the realistic test sets passed with seed $seed"
