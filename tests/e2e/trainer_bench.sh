#!/usr/bin/env bash
# Drives the trainer in two tmux windows side by side, one of 30 rows and one of 25, with the same
# seed and the same keys: the tall one shows the test bench below the screen, the short one
# nothing, both show the same 80 x 25 screen, and both print the bench summary after ESC on the
# menu; only the short one says that a taller window shows the bench.
set -u
trainer=$1
data_dir=$2
session=bench
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

pane() { tm capture-pane -p -t "$1" 2>/dev/null; }
# Rows 1 to 25 with their colours, as the terminal shows them.
top() { tm capture-pane -p -e -t "$1" -S 0 -E 24 2>/dev/null; }
fail() {
  echo "FAIL: $1; the panes were:"
  for p in tall short; do echo "--- $p"; pane "$p"; done
  exit 1
}
# Waits until pane $1 shows `text`, up to 20 s.
expect_text() {
  local waited=0
  until pane "$1" | grep -qF -- "$2"; do
    [ "$waited" -ge 200 ] && fail "waited for \"$2\" in the $1 pane"
    sleep 0.1
    waited=$((waited + 1))
  done
}
# Waits until rows 1 to 25 of both panes are the same, byte for byte.
expect_same_top() {
  local waited=0
  until [ "$(top tall)" == "$(top short)" ]; do
    [ "$waited" -ge 100 ] && {
      diff <(top tall) <(top short) | cat -v | head -20
      fail "rows 1 to 25 differ ($1)"
    }
    sleep 0.1
    waited=$((waited + 1))
  done
}
keys() { for p in tall short; do tm send-keys -t "$p" "$@"; done; }

cd "$data_dir" || exit 1
tm new-session -d -s tall -x 80 -y 30 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/tall' '$trainer' --seed 5; echo \"status \$?\"; sleep 60" || exit 1
tm new-session -d -s short -x 80 -y 25 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/short' '$trainer' --seed 5; echo \"status \$?\"; sleep 60" || exit 1

for p in tall short; do expect_text "$p" "Color or Monochrome monitor ?"; done
keys c
for p in tall short; do expect_text "$p" "Using COM1 or COM2 ?"; done
keys 1
for p in tall short; do expect_text "$p" "Please press and hold the system up button"; done
keys Enter
for p in tall short; do expect_text "$p" "ADJUSTMENT MENU FOR THE RV2150QZ"; done
expect_text tall "TEST BENCH"
expect_text tall "Transmitter OFF"
pane short | grep -qF "TEST BENCH" && fail "the 25-row pane shows the bench"

keys Down Enter
expect_text tall "Synthesizer 455.0250 MHz  Transmitter ON"
expect_text tall "Adjusting TX POWER, 455.0250 NARROW"
expect_text short "455.0250 MHz NARROW"
expect_same_top "band 1 opened"
before=$(pane tall | grep -o "Power *[0-9.]* W")

keys Right
waited=0
until after=$(pane tall | grep -o "Power *[0-9.]* W") && [ "$after" != "$before" ]; do
  [ "$waited" -ge 100 ] && fail "the power reading stayed at \"$before\" after Right"
  sleep 0.1
  waited=$((waited + 1))
done
expect_same_top "after Right"
[ "$(pane short | wc -l)" -le 25 ] || fail "the short pane has more than 25 rows"

keys Enter
for p in tall short; do expect_text "$p" "465.0250 MHz NARROW"; done
keys Escape
for p in tall short; do expect_text "$p" "475.0250 MHz NARROW"; done
keys Escape
for p in tall short; do expect_text "$p" "ADJUSTMENT MENU FOR THE RV2150QZ"; done
keys Escape
for p in tall short; do
  expect_text "$p" "status 0"
  expect_text "$p" "Test bench, radio of seed 5 (--seed 5 gives this radio again):"
  expect_text "$p" " TX POWER           455.0250 NARROW"
  expect_text "$p" " TX POWER           475.0250 NARROW"
done
hint="A terminal of at least 30 rows shows the test bench below the screen."
pane short | grep -qF "$hint" || fail "the short pane did not say that a taller one shows the bench"
pane tall | grep -qF "$hint" && fail "the tall pane, which showed the bench, still gave the hint"
[ "$(pane short | grep -cF "$hint")" -eq 1 ] || fail "the hint came more than once"
echo "trainer bench test passed"
