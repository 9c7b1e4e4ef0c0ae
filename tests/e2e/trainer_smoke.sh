#!/usr/bin/env bash
# Drives the real trainer in a detached tmux session as a technician would: start-up answers,
# the menu, moving the bar, one alignment entered and left with ESC, the restore of the defaults
# file, ESC on the menu, status 0; the line trace of the whole run.
# Every step waits for the text it expects, up to a generous deadline, so a loaded machine only
# makes it slower.
set -u
trainer=$1
data_dir=$2
session=e2e
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
status_file="$work/status"

# Waits until the menu row holding `text` is the marked one: in the colour scheme the bar is the
# only text on a light grey background (SGR 47).
expect_marked() {
  local text=$1 waited=0
  until tm capture-pane -p -e -t e2e | grep -F -- "$text" | grep -q $'\e\\[47m'; do
    if [ "$waited" -ge 200 ]; then
      echo "FAIL: \"$text\" never became the marked item; the screen was:"
      tm capture-pane -p -e -t e2e | cat -v
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

cd "$data_dir" || exit 1
tm new-session -d -s e2e -x 80 -y 25 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --trace '$work/trace'; \
   echo \$? > '$status_file'; sleep 60" || exit 1

expect_text "Color or Monochrome monitor ?"
expect_text "RV2150QZ(F3) VER 1.20"
tm send-keys -t e2e x c
expect_text "Using COM1 or COM2 ?"
tm send-keys -t e2e 1
expect_text "Please press and hold the system up button"
tm send-keys -t e2e Escape
sleep 0.2
tm send-keys -t e2e Enter
expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"
expect_text "PRESS ESC TO EXIT"

expect_marked "RESTORE DEFAULT SETTING"
tm send-keys -t e2e Up
expect_marked "SQUELCH"
tm send-keys -t e2e Down Down
expect_marked "TX POWER"
tm send-keys -t e2e Enter
expect_text "ADJUST THE TRANSMIT POWER"
expect_text "455.0250 MHz NARROW"
tm send-keys -t e2e Right
tm send-keys -t e2e Escape
expect_text "465.0250 MHz NARROW"
tm send-keys -t e2e Escape
expect_text "475.0250 MHz NARROW"
tm send-keys -t e2e Escape
expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"

# The restore reads INI2150Q.DAT from the working directory: a missing or refused file would
# stop at its error prompt instead of coming back to the menu.
expect_marked "TX POWER"
tm send-keys -t e2e Up
expect_marked "RESTORE DEFAULT SETTING"
tm send-keys -t e2e Enter
expect_text "Are you sure ? (Y: Yes   N: No) :"
tm send-keys -t e2e y
expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"
if screen | grep -qF "ERROR!"; then
  echo "FAIL: the restore reported an error; the screen was:"
  screen
  exit 1
fi

tm send-keys -t e2e Escape
status=$(exit_status_in "$status_file")
if [ "$status" != 0 ]; then
  echo "FAIL: exit status $status after ESC on the menu"
  exit 1
fi
# The run kept its archive and its record in the trainer's own state folder, never the home's.
kept="$work/state/rv2150qz/trainer"
archives=("$kept"/*.dat)
records=("$kept"/*.log)
if [ ! -s "${archives[0]}" ] || [ ! -s "${records[0]}" ]; then
  echo "FAIL: no archive or record in $kept:"
  ls -la "$kept"
  exit 1
fi
# Both headers name this bench PC, right after where the label line stands.
host=$(uname -n)
if ! grep -qxF "' bench $host"$'\r' "${archives[0]}" || ! sed -n 2p "${records[0]}" | grep -qxF "bench $host"; then
  echo "FAIL: the archive or the record does not name the bench $host:"
  head -n 4 "${archives[0]}" "${records[0]}"
  exit 1
fi
if ! tail -n 1 "${records[0]}" | grep -q "end of the run: exit status 0$"; then
  echo "FAIL: the record does not end with the end of the run:"
  cat "${records[0]}"
  exit 1
fi
# The trace: the contact byte first, then one request line per exchange, each followed by its
# answer (the trainer's radio answers everything).
requests=$(grep -c ' tx .* request$' "$work/trace")
answers=$(grep -c ' rx .* answer$' "$work/trace")
if ! head -n 1 "$work/trace" | grep -qE '^ +[0-9]+ tx 18 "<CAN>" request$' \
  || [ "$requests" -lt 50 ] || [ "$requests" != "$answers" ]; then
  echo "FAIL: the trace has $requests requests and $answers answers; it begins:"
  head -n 5 "$work/trace"
  exit 1
fi
echo "trainer smoke test passed"
