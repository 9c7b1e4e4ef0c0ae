#!/usr/bin/env bash
# Two benches in one folder: two trainers started in the same second, the same label and the
# same --archive-dir, each aligning its radio with --auto. Each run keeps its own archive,
# record and report under names of their own ("_2" for the second), none written over, each
# header naming the bench, and no temporary left behind.
set -u
trainer=$1
data_dir=$2
session=a
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
shop=$work/shop
mkdir -p "$work/config"
on_fail() { ls -la "$shop" "$shop/reports" 2>/dev/null; }

start_bench() {  # the session's name
  tm new-session -d -s "$1" -x 80 -y 25 \
    "TERM=xterm-256color XDG_STATE_HOME='$work/state' XDG_CONFIG_HOME='$work/config' \
     '$trainer' --seed 4711 --test-set perfect --auto --label SN-SHOP --archive-dir '$shop'; \
     echo \$? > '$work/status-$1'; sleep 60" || exit 1
}

cd "$data_dir" || exit 1
# Both start just after a second begins, so that their runs share the second of their names.
nanoseconds=$(date +%N)
sleep "0.$(printf '%09d' $((1000000000 - 10#$nanoseconds)))" 2>/dev/null || true
start_bench a
start_bench b
for session in a b; do answer_start_up; done
# The squelch meter's store ends each automatic run.
waited=0
until [ "$(grep -ls "item 8 band 1 address 000F" "$shop"/*.log 2>/dev/null | wc -l)" = 2 ]; do
  [ "$waited" -ge 1800 ] && fail "the two automatic runs did not both reach the squelch store"
  sleep 0.1
  waited=$((waited + 1))
done
for session in a b; do
  # The closing screen of the automatic run; any key leaves it.
  expect_text "END OF THE AUTOMATIC RUN"
  tm send-keys -t "$session" x
  status=$(exit_status_in "$work/status-$session")
  [ "$status" = 0 ] || fail "exit status $status"
done

archives=("$shop"/SN-SHOP_*.dat)
records=("$shop"/SN-SHOP_*.log)
reports=("$shop"/reports/SN-SHOP_*.json)
[ "${#archives[@]}" = 2 ] && [ "${#records[@]}" = 2 ] && [ "${#reports[@]}" = 2 ] \
  || fail "not two archives, records and reports"
first=$(basename "${archives[0]}" .dat)
second=$(basename "${archives[1]}" .dat)
if [ "${second%_2}" = "$first" ] || [ "${first%_2}" = "$second" ]; then
  echo "the two runs shared one second: $first and $second"
else
  echo "note: the runs started in different seconds ($first, $second)"
fi
host=$(uname -n)
for archive in "${archives[@]}"; do
  stem=${archive%.dat}
  grep -qxF "' bench $host"$'\r' "$archive" || fail "$archive does not name the bench"
  sed -n 2p "$stem.log" | grep -qxF "bench $host" || fail "$stem.log does not name the bench"
  # Each record tells of its own archive, and each report names it: nothing was mixed up.
  grep -qF "archive written: $archive" "$stem.log" || fail "$stem.log is not the record of $archive"
  report="$shop/reports/$(basename "$stem").json"
  python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1]))["archive"] != sys.argv[2])' \
    "$report" "$(basename "$archive")" || fail "$report is not the report of $archive"
  grep -q "end of the run: exit status 0$" "$stem.log" || fail "$stem.log is not whole"
done
leftovers=$(find "$shop" -type f | grep -E '\.(dat|log|json|txt|html|csv)\.[A-Za-z0-9]{6}$')
[ -z "$leftovers" ] || fail "temporaries left: $leftovers"
echo "shared folder test passed"
