#!/usr/bin/env bash
# What the trainer's runs leave and how they end: a radio aligned by --auto is the radio a later
# --verify with the same label checks (every band PASS, status 0), until --fresh-radio starts it
# over; a declined archive ends --auto with status 3, as the record's last line says;
# Ctrl-C before contact with the radio leaves nothing in the folders, and on the closing screen
# ends the run with 130.
set -u
trainer=$1
data_dir=$2
session=runs
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

cd "$data_dir" || exit 1
state=$work/state
seed=5  # a radio whose factory settings leave bands out of tolerance

# start OPTIONS...: one trainer run in a fresh session, on the perfect test set.
start() {
  tm kill-server >/dev/null 2>&1
  rm -f "$work/status"
  tm new-session -d -s "$session" -x 80 -y 25 \
    "TERM=xterm-256color XDG_STATE_HOME='$state' '$trainer' --test-set perfect $*; \
     echo \$? > '$work/status'; sleep 60" || exit 1
}
# run OPTIONS...: a run by itself to its closing screen, which any key leaves; prints the status.
run() {
  start "$@"
  answer_start_up
  expect_text "END OF THE AUTOMATIC RUN" 180
  expect_text "The transmitter is off."
  tm send-keys -t "$session" x
  exit_status_in "$work/status"
}
# verdicts REPORT: the report's verdicts, one word each, in row order.
verdicts() {
  python3 -c 'import json,sys; print(" ".join(r["verdict"] for r in json.load(open(sys.argv[1]))["rows"]))' "$1"
}
last_report() { ls -t "$state"/rv2150qz/trainer/reports/"$1"_*.json 2>/dev/null | head -1; }
last_record() { ls -t "$state"/rv2150qz/trainer/"$1"_*.log 2>/dev/null | head -1; }

# 1. Ctrl-C at the first question: status 130 and not a file anywhere.
start --auto --label R
expect_text "Color or Monochrome monitor ?"
tm send-keys -t "$session" C-c
status=$(exit_status_in "$work/status")
[ "$status" = 130 ] || fail "Ctrl-C at the first question: status $status"
[ -z "$(find "$work" -mindepth 1 -not -name status)" ] \
  || fail "Ctrl-C before contact left files: $(find "$work" -mindepth 1)"

# 2. --auto, then --verify as a run of its own with the same label: the aligned radio passes.
status=$(run --auto --seed "$seed" --label R)
[ "$status" = 0 ] || fail "--auto ended with status $status"
[ -f "$state/rv2150qz/trainer/radios/R.radio" ] || fail "the radio was not kept under its label"
# The exit text may reach the pane a moment after the status is written.
waited=0
until tm capture-pane -p -J -S -60 -t "$session" | grep -qF -- "--label R starts from it again"; do
  [ "$waited" -ge 100 ] && fail "the exit text does not say which radio the run used"
  sleep 0.1
  waited=$((waited + 1))
done
status=$(run --verify --label R)
report=$(last_report R)
[ "$status" = 0 ] || fail "--verify of the aligned radio ended with status $status: $(verdicts "$report")"
words=$(verdicts "$report")
[ "$(wc -w <<<"$words")" = 19 ] && ! grep -qv PASS <(tr ' ' '\n' <<<"$words") \
  || fail "--verify of the aligned radio: $words"
tail -1 "$(last_record R)" | grep -q "end of the run: exit status 0$" \
  || fail "the record of the check ends: $(tail -1 "$(last_record R)")"

# 3. The same label with another seed is refused; --fresh-radio starts the radio over, which
# fails its check: status 3, and so says the record's last line.
start --verify --label R --seed $((seed + 1))
status=$(exit_status_in "$work/status")
[ "$status" = 2 ] || fail "--seed against the label's radio: status $status"
status=$(run --verify --label R --fresh-radio --seed "$seed")
[ "$status" = 3 ] || fail "--verify of a fresh radio ended with status $status"
sleep 0.5
tail -1 "$(last_record R)" | grep -q "end of the run: exit status 3$" \
  || fail "the record of a run with status 3 ends: $(tail -1 "$(last_record R)")"

# 4. --auto with an archive that cannot be written, declined: asked once, status 3.
start --auto --seed "$seed" --label D --archive-dir /etc/passwd/x
answer_start_up
expect_text "GO ON WITHOUT IT ?"
tm send-keys -t "$session" n
expect_text "END OF THE AUTOMATIC RUN" 60
grep -q "GO ON WITHOUT IT" <(screen) && fail "the archive question came back"
tm send-keys -t "$session" x
status=$(exit_status_in "$work/status")
[ "$status" = 3 ] || fail "a declined archive under --auto: status $status"

# 5. Ctrl-C on the closing screen ends the run as it does anywhere: status 130.
start --auto --seed "$seed" --label D --archive-dir /etc/passwd/x
answer_start_up
expect_text "GO ON WITHOUT IT ?"
tm send-keys -t "$session" n
expect_text "END OF THE AUTOMATIC RUN" 60
tm send-keys -t "$session" C-c
status=$(exit_status_in "$work/status")
[ "$status" = 130 ] || fail "Ctrl-C on the closing screen: status $status"
# 6. An archive that the disk refuses while the record still fits (files limited to 512 bytes:
# the archive is 789, the record of such a run under 300), declined: the record ends with 3.
tm kill-server >/dev/null 2>&1
rm -f "$work/status"
tm new-session -d -s "$session" -x 80 -y 25 \
  "sh -c 'trap \"\" XFSZ; ulimit -f 1; TERM=xterm-256color XDG_STATE_HOME=\"$state\" \
   exec \"$trainer\" --test-set perfect --auto --seed $seed --label F'; \
   echo \$? > '$work/status'; sleep 60" || exit 1
answer_start_up
expect_text "GO ON WITHOUT IT ?"
tm send-keys -t "$session" n
expect_text "END OF THE AUTOMATIC RUN" 60
tm send-keys -t "$session" x
status=$(exit_status_in "$work/status")
[ "$status" = 3 ] || fail "a declined archive, the record written: status $status"
record=$(last_record F)
[ -n "$record" ] && grep -q "archive not written: file too large" "$record" \
  || fail "no record of the refused archive: $(ls "$state"/rv2150qz/trainer)"
tail -1 "$record" | grep -q "end of the run: exit status 3$" \
  || fail "the record of the declined archive ends: $(tail -1 "$record")"
echo "the trainer's runs passed"
