#!/usr/bin/env bash
# Ctrl-Z in a band and `fg` under an interactive shell in tmux, as a technician would: the shell
# gets the terminal back while the program is stopped, and after `fg` the screen is whole again
# and the arrow keys change the value. (That the radio hears the transmitter switched off before
# the stop is checked by the program tests, which can see the line.)
set -u
trainer=$1
session=jobs
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

percentage() { screen | grep -oE '[0-9]+%' | head -1; }

cd "$work" || exit 1
tm new-session -d -s jobs -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin HOME='$work' TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile -i" \
  || exit 1
sleep 0.3
tm send-keys -t jobs "PS1='shell> '" Enter
expect_text "shell> "
tm send-keys -t jobs "'$trainer'" Enter

start_up
tm send-keys -t jobs Down Enter
expect_text "455.0250 MHz NARROW"
expect_text "%"
tm send-keys -t jobs Right
sleep 0.3
before=$(percentage)

tm send-keys -t jobs C-z
expect_text "Stopped"
expect_text "shell> "
screen | grep -qF "ADJUST THE TRANSMIT POWER" && fail "the adjustment screen stayed up while stopped"

tm send-keys -t jobs "fg" Enter
for text in "KELVANE ELECTRONICS CORP." "ADJUST THE TRANSMIT POWER" "455.0250 MHz NARROW" \
  "Press ENTER to save current setting and go to the next band" "$before"; do
  expect_text "$text"
done
screen | grep -qE "Stopped|shell> " && fail "the shell's lines stayed on the screen after fg"

tm send-keys -t jobs Right Right Right
waited=0
while [ "$(percentage)" = "$before" ]; do
  [ "$waited" -ge 100 ] && fail "the arrow keys did not change the value after fg"
  sleep 0.1
  waited=$((waited + 1))
done
screen | grep -qF "[C" && fail "an arrow key was echoed"
echo "job control test passed"
