#!/usr/bin/env bash
# The trainer's simulated test set, read by the trainer's own program over TCP, driven in tmux as a
# technician would: the transmit power band shows the test set's reading on row 20, the reading
# follows the arrow keys, and with the simulated test set silenced (its SIM:SIL control, sent by a
# second client) the band shows "TEST SET NOT ANSWERING" and still stores by hand; the summary
# shows the value stored. The line trace holds the measurements.
set -u
trainer=$1
data_dir=$2
session=instrument
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
status_file="$work/status"
trace="$work/trace"
on_fail() {
  echo "--- the trace ends:"
  tail -n 15 "$trace"
}
# Row 20 of the screen, where the reading stands.
reading() { screen | sed -n 20p; }
# Sends one line to the simulated test set as a client of its own.
tell_test_set() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot reach the simulated test set on $port"
  printf '%s\n' "$1" >&3
  exec 3>&-
}

cd "$data_dir" || exit 1
tm new-session -d -s instrument -x 80 -y 30 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --seed 5 --trace '$trace'; \
   echo \$? > '$status_file'; sleep 60" || exit 1

expect_text "Color or Monochrome monitor ?"
port=$(screen | grep -o 'SCPI 127\.0\.0\.1:[0-9]*' | cut -d: -f2)
[ -n "$port" ] || fail "the panel does not show the test set's port"
start_up

tm send-keys -t instrument Down Enter
expect_text "455.0250 MHz NARROW"
expect_text "TEST SET "
before=$(reading)
[[ $before =~ ^\ {9}TEST\ SET\ {3}[0-9]+\.[0-9]{2}\ W\ *$ ]] || fail "row 20 shows \"$before\""
tm send-keys -t instrument Right Right
waited=0
until after=$(reading) && [ "$after" != "$before" ]; do
  [ "$waited" -ge 100 ] && fail "the reading stayed at \"$before\" after Right"
  sleep 0.1
  waited=$((waited + 1))
done
[[ $after =~ ^\ {9}TEST\ SET\ {3}[0-9]+\.[0-9]{2}\ W\ *$ ]] || fail "row 20 shows \"$after\""

tell_test_set "SIM:SIL ON"
expect_text "TEST SET NOT ANSWERING" 10
tm send-keys -t instrument Right Enter
expect_text "465.0250 MHz NARROW"
tm send-keys -t instrument Escape
expect_text "475.0250 MHz NARROW"
tm send-keys -t instrument Escape
expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"
tm send-keys -t instrument Escape
[ "$(exit_status_in "$status_file")" = 0 ] || fail "the trainer did not end with status 0"
# Band 1 of this radio holds 100; three Rights stored 103.
screen | grep -q "TX POWER *455.0250 NARROW *103 " || fail "band 1 did not store 103"
grep -q 'MEAS:RFR:POW?" test set' "$trace" || fail "the trace holds no measurement"
echo "trainer instrument run passed"
