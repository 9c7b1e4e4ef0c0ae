#!/usr/bin/env bash
# The trainer with its cable pulled three seconds after the contact and back five seconds
# later, driven in tmux as a technician would: transmit power while the cable is out shows the
# lost line at row 24, ENTER goes back to the menu, and after the outage the same item runs again
# on the reopened line; ESC on the menu ends with status 0 (the last transmitter-off was
# confirmed). The line trace shows the loss, the reopen and answers after it.
set -u
trainer=$1
data_dir=$2
session=unplug
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
status_file="$work/status"
trace="$work/trace"
on_fail() {
  echo "--- the trace ends:"
  tail -n 15 "$trace"
}
# The milliseconds field of the first trace line ending in `event`.
trace_ms() { grep -m 1 -- "$1\$" "$trace" | awk '{print $1}'; }

cd "$data_dir" || exit 1
tm new-session -d -s unplug -x 80 -y 25 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --fault unplug=3 --trace '$trace'; \
   echo \$? > '$status_file'; sleep 60" || exit 1

start_up

# The contact starts the three seconds; wait until the cable is surely out.
sleep 3.5
tm send-keys -t unplug Down Enter
expect_text "ERROR!   NO ANSWER FROM THE RADIO   (RETURN)"
screen | sed -n 24p | grep -q "^ERROR!   NO ANSWER FROM THE RADIO   (RETURN)" \
  || fail "the message is not at row 24"
first_failure=$(trace_ms "device error on write: retried")
lost=$(trace_ms "line lost")
[ -n "$first_failure" ] && [ -n "$lost" ] || fail "the trace shows no device error and no loss"
[ $((lost - first_failure)) -le 3000 ] || fail "the loss came $((lost - first_failure)) ms late"
tm send-keys -t unplug Enter
expect_text "PRESS ESC TO EXIT"

# The message came at most a second after the cable went out, so five seconds more is past the
# outage.
sleep 5
tm send-keys -t unplug Enter
expect_text "455.0250 MHz NARROW"
expect_text "%"
tm send-keys -t unplug Escape
expect_text "465.0250 MHz NARROW"
tm send-keys -t unplug Escape
expect_text "475.0250 MHz NARROW"
tm send-keys -t unplug Escape
expect_text "PRESS ESC TO EXIT"
tm send-keys -t unplug Escape

status=$(exit_status_in "$status_file")
[ "$status" = 0 ] || fail "exit status $status after ESC on the menu"

reopen=$(grep -n -m 1 'reopen: the device is open again$' "$trace" | cut -d: -f1)
back=$(grep -n -m 1 'line back$' "$trace" | cut -d: -f1)
[ -n "$reopen" ] && [ -n "$back" ] && [ "$reopen" -lt "$back" ] \
  || fail "the trace shows no reopen followed by the line back"
answers_after=$(tail -n +"$back" "$trace" | grep -c ' rx .* answer$')
[ "$answers_after" -ge 20 ] || fail "only $answers_after answers after the line came back"
echo "trainer unplug test passed"
