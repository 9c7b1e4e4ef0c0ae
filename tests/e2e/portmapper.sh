#!/usr/bin/env bash
# The machine's portmapper for the VXI-11 runs, as a test fixture:
#   portmapper.sh start DIR  starts Debian's rpcbind when none answers on 127.0.0.1, noting in DIR
#                            that this run started it
#   portmapper.sh stop DIR   stops it again, only when this run started it
# Starting needs root and rpcbind; without them the VXI-11 runs skip themselves.
set -u
action=$1
pid_file=$2/rpcbind.pid
answers() { rpcinfo -p 127.0.0.1 >/dev/null 2>&1; }
case "$action" in
  start)
    command -v rpcinfo >/dev/null 2>&1 || { echo "rpcbind is not installed: the VXI-11 runs skip"; exit 0; }
    answers && { echo "a portmapper runs already"; exit 0; }
    [ "$(id -u)" -eq 0 ] || { echo "not root: no portmapper started, the VXI-11 runs skip"; exit 0; }
    rpcbind -f -w >/dev/null 2>&1 &
    echo $! >"$pid_file"
    for _ in $(seq 50); do
      answers && { echo "rpcbind started (pid $(cat "$pid_file"))"; exit 0; }
      sleep 0.1
    done
    echo "FAIL: rpcbind did not answer within 5 s"
    exit 1
    ;;
  stop)
    [ -s "$pid_file" ] || exit 0
    # Not while a run of another build tree serves a VXI-11 instrument through it.
    # shellcheck source=tests/e2e/vxi11_lock.sh
    . "$(dirname "$0")/vxi11_lock.sh"
    kill "$(cat "$pid_file")" 2>/dev/null
    rm -f "$pid_file"
    echo "rpcbind stopped"
    ;;
esac
