# Sourced by the end-to-end runs that drive one program in one tmux session. Set `session`
# first. Gives the run its own tmux server and temporary folder ($work), both removed at exit, and
# the steps every run takes; a machine without tmux skips the run. A run may define on_fail to
# show more than the screen when a step fails.
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (apt-get install tmux)"
  exit 77
fi

socket="rv2150qz-$session-$$"
work=$(mktemp -d)
# A killed server is waited for until it is gone, and a new session is tried again once, so that a
# session right after a kill-server on a loaded machine starts a server of its own instead of
# reaching the one still ending ("server exited unexpectedly").
tm() {
  case $1 in
    kill-server)
      tmux -L "$socket" kill-server 2>/dev/null
      local waited=0
      while tmux -L "$socket" has-session 2>/dev/null && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
      done
      return 0
      ;;
    new-session) tmux -L "$socket" "$@" || { sleep 0.5; tmux -L "$socket" "$@"; } ;;
    *) tmux -L "$socket" "$@" ;;
  esac
}
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tm capture-pane -p -t "$session" 2>/dev/null; }
fail() {
  echo "FAIL: $1; the screen was:"
  screen
  if declare -F on_fail >/dev/null; then on_fail; fi
  exit 1
}
# Waits until the pane shows `text`, up to `deadline` seconds (20 by default), so a loaded
# machine only makes the run slower.
expect_text() {
  local text=$1 deadline=${2:-20} waited=0
  until screen | grep -qF -- "$text"; do
    [ "$waited" -ge $((deadline * 10)) ] && fail "waited ${deadline}s for \"$text\""
    sleep 0.1
    waited=$((waited + 1))
  done
}
# Answers the start-up questions in the session: colour monitor, COM1, the radio's button held.
answer_start_up() {
  expect_text "Color or Monochrome monitor ?"
  tm send-keys -t "$session" c
  expect_text "Using COM1 or COM2 ?"
  tm send-keys -t "$session" 1
  expect_text "Please press and hold the system up button"
  tm send-keys -t "$session" Enter
}
# Answers the start-up questions and waits for the main menu.
start_up() {
  answer_start_up
  expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"
}
# Waits up to 30 s for the program's exit status in `file` and prints it.
exit_status_in() {
  local file=$1 waited=0
  until [ -s "$file" ]; do
    [ "$waited" -ge 300 ] && fail "the program did not end"
    sleep 0.1
    waited=$((waited + 1))
  done
  cat "$file"
}
