#!/usr/bin/env bash
# --history as a technician meets it: at an 80-column terminal (a tmux pane) no line is longer
# than the terminal, piped every line is whole; a label is found whatever its case, a label that
# finds nothing exits 1 as grep does, and a folder that does not exist is refused with one line
# and nothing made.
set -u
program=$1
fixture=$2
session=history
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"

folder=$work/shop
"$fixture" "$folder" || fail "the fixture was not written"

tm new-session -d -s "$session" -x 80 -y 40 \
  "'$program' --history --archive-dir '$folder'; echo \$? > '$work/status'; sleep 60" || exit 1
[ "$(exit_status_in "$work/status")" = 0 ] || fail "--history did not exit 0"
shown=$(tm capture-pane -p -t "$session")
joined=$(tm capture-pane -p -J -t "$session")
[ "$shown" = "$joined" ] || fail "a line of --history wrapped at 80 columns"
grep -q '>$' <<<"$shown" || fail "no line was cut at the terminal's width, though they are wider"
grep -q 'etc/passwd' <<<"$shown" || fail "the listing was not on the screen"

piped=$("$program" --history --archive-dir "$folder")
[ "$(wc -l <<<"$piped")" -ge 9 ] || fail "piped, not every run is listed: $piped"
awk 'length > 80 { wide = 1 } END { exit !wide }' <<<"$piped" ||
  fail "piped, the lines were cut: $piped"
grep -q '>$' <<<"$piped" && fail "piped, a line ends in the cut mark"

"$program" --history '../../ETC/PASSWD' --archive-dir "$folder" >"$work/out" ||
  fail "a label in other case was not found"
grep -q 'Bands of ../../ETC/PASSWD' "$work/out" || fail "no band table for ../../ETC/PASSWD: $(cat "$work/out")"
"$program" --history SN-9999 --archive-dir "$folder" >"$work/out"
[ $? = 1 ] || fail "--history of a label with no run did not exit 1"
grep -q 'No run of SN-9999' "$work/out" || fail "no word that SN-9999 has no run"

for command in --history --shop-page; do
  "$program" "$command" --archive-dir "$work/none" >"$work/out" 2>"$work/err"
  [ $? = 1 ] || fail "$command on a folder that does not exist did not exit 1"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q "no such folder: $work/none" "$work/err" ||
    fail "$command did not say in one line that the folder does not exist: $(cat "$work/err")"
  [ -e "$work/none" ] && fail "$command made the folder that did not exist"
done
"$program" --shop-page "$work/gone/site" --archive-dir "$folder" >/dev/null 2>"$work/err"
[ $? = 1 ] && [ ! -e "$work/gone" ] || fail "a site folder under a missing one was made"
echo "history at a terminal: cut to 80 columns there, whole when piped"
