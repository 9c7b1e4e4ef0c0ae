#!/usr/bin/env bash
# The trainer's simulated test set served as a LAN instrument (--serve-test-set vxi11|hislip):
# third-party clients read it (VXI-11: lxi-tools' `lxi scpi` and PyVISA's pure-Python backend with
# TCPIP::127.0.0.1::INSTR), --identify from a second program names it, a wrong device name is one
# line of error, and the trainer's own --auto run through it aligns every band to PASS.
set -u
protocol=$1
trainer=$2
data_dir=$3
session=lan
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if [ "$protocol" = vxi11 ]; then
  # shellcheck source=tests/e2e/vxi11_lock.sh
  . "$(dirname "$0")/vxi11_lock.sh"
  rpcinfo -p 127.0.0.1 >/dev/null 2>&1 || { echo "SKIP: no portmapper (rpcbind) runs"; exit 77; }
  command -v lxi >/dev/null || { echo "SKIP: lxi-tools is not installed"; exit 77; }
  "$python" -c "import pyvisa" 2>/dev/null || { echo "SKIP: python3-pyvisa-py is not installed"; exit 77; }
fi
seed=${RV_SEED:-$(( (RANDOM << 15) | RANDOM ))}
on_fail() { echo "(seed $seed)"; cat "$work"/state/rv2150qz/trainer/*.log 2>/dev/null | tail -5; }
# A second trainer asks the served test set who it is; prints what it says but the line of its own
# test set, with its exit status.
identify() {
  local out status
  out=$(XDG_STATE_HOME="$work/other" "$trainer" --instrument "$1" --identify 2>&1)
  status=$?
  grep -v '^Simulated test set on' <<<"$out"
  return $status
}

cd "$data_dir" || exit 1
tm new-session -d -s "$session" -x 80 -y 30 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --seed $seed --test-set perfect \
   --serve-test-set $protocol --auto --label LAN-$seed; echo \$? > '$work/status'; sleep 60" || exit 1
expect_text "Color or Monochrome monitor ?"
identity="RV2150QZ trainer,Simulated service monitor"
if [ "$protocol" = vxi11 ]; then
  expect_text "VXI-11 127.0.0.1"
  address=vxi11://127.0.0.1/inst0
  out=$(lxi scpi -a 127.0.0.1 '*IDN?' 2>&1) || fail "lxi scpi failed: $out"
  [[ $out == "$identity"* ]] || fail "lxi scpi read \"$out\""
  out=$("$python" "$(dirname "$0")/visa_client.py" TCPIP::127.0.0.1::INSTR) ||
    fail "the PyVISA client: $out"
  echo "$out"
  wrong=vxi11://127.0.0.1/inst4
  refusal="no VXI-11 device inst4 on 127.0.0.1"
  visa=TCPIP0::127.0.0.1::inst0::INSTR
else
  expect_text "HiSLIP 127.0.0.1:"
  port=$(screen | grep -o 'HiSLIP 127\.0\.0\.1:[0-9]*' | cut -d: -f2)
  address=hislip://127.0.0.1:$port/hislip0
  wrong=hislip://127.0.0.1:$port/hislip2
  refusal="no such device: hislip2"
  visa=TCPIP0::127.0.0.1::hislip0,$port::INSTR
fi
for each in "$address" "$visa"; do
  out=$(identify "$each") || fail "--identify through $each: $out"
  [[ $out == "$address: $identity"* ]] || fail "--identify through $each said \"$out\""
done
out=$(identify "$wrong") && fail "--identify of $wrong succeeded: $out"
[ "$(wc -l <<<"$out")" -eq 1 ] && [[ $out == *"$refusal"* ]] || fail "--identify of $wrong said \"$out\""

answer_start_up
waited=0
until grep -qs "item 8 band 1 address 000F" "$work"/state/rv2150qz/trainer/*.log; do
  [ "$waited" -ge 1200 ] && fail "the automatic run did not reach the squelch store in 120 s"
  sleep 0.1
  waited=$((waited + 1))
done
expect_text "END OF THE AUTOMATIC RUN"
tm send-keys -t "$session" Escape
status=$(exit_status_in "$work/status")
[ "$status" = 0 ] || fail "exit status $status"
report=$(ls "$work"/state/rv2150qz/trainer/reports/LAN-"$seed"_*.json 2>/dev/null | head -1)
[ -n "$report" ] || fail "no report of the run"
"$python" - "$report" "$address" <<'PY' || fail "the report is not all PASS through $address"
import json, sys
report = json.load(open(sys.argv[1]))
# The squelch level has no target: it is stored, SET, and every other band must pass.
bad = [(r["name"], r["band"], r["verdict"]) for r in report["rows"]
       if r["verdict"] != ("SET" if r["item"] == 8 else "PASS")]
where = [i.get("address") for i in report.get("instruments", [])]
if len(report["rows"]) != 20 or bad or sys.argv[2] not in where:
    print("rows:", len(report["rows"]), "not PASS:", bad, "instruments:", where)
    sys.exit(1)
PY
echo "trainer $protocol run passed"
