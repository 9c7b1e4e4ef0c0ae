#!/usr/bin/env bash
# A LAN test set lost in the middle of a band: one trainer serves its simulated test set as a
# VXI-11 or HiSLIP instrument, a second one reads it on the transmit power band. When the serving
# trainer ends, the band shows "TEST SET NOT ANSWERING" and goes on by hand; when it serves again,
# the reading comes back by itself.
set -u
protocol=$1
trainer=$2
data_dir=$3
session=lost
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if [ "$protocol" = vxi11 ]; then
  # shellcheck source=tests/e2e/vxi11_lock.sh
  . "$(dirname "$0")/vxi11_lock.sh"
  rpcinfo -p 127.0.0.1 >/dev/null 2>&1 || { echo "SKIP: no portmapper (rpcbind) runs"; exit 77; }
  address=vxi11://127.0.0.1
  port=0
else
  port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  address=hislip://127.0.0.1:$port
fi
# The serving trainer, in a session of its own on the same tmux server; its process ID in
# $work/served.pid.
serve() {
  tm new-session -d -s served -x 80 -y 30 \
    "echo \$\$ > '$work/served.pid'; TERM=xterm-256color XDG_STATE_HOME='$work/served' \
     exec '$trainer' --test-set perfect --serve-test-set $protocol --scpi-port $port" ||
    fail "the serving trainer did not start"
}
# Ends the serving trainer as a closed terminal does and waits until it has gone, port and
# registration with it.
end_serving() {
  local pid waited=0
  pid=$(cat "$work/served.pid")
  tm kill-session -t served
  while kill -0 "$pid" 2>/dev/null; do
    [ "$waited" -ge 300 ] && fail "the serving trainer did not end within 30 s"
    sleep 0.1
    waited=$((waited + 1))
  done
}
reading() { screen | sed -n 20p; }

cd "$data_dir" || exit 1
serve
tm new-session -d -s "$session" -x 80 -y 30 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --seed 5 --instrument $address; \
   echo \$? > '$work/status'; sleep 60" || exit 1
start_up
tm send-keys -t "$session" Down Enter
expect_text "455.0250 MHz NARROW"
expect_text "TEST SET   no reading"
end_serving
expect_text "TEST SET NOT ANSWERING" 10
tm send-keys -t "$session" Right
serve
expect_text "TEST SET   no reading" 15
tm send-keys -t "$session" Enter
expect_text "465.0250 MHz NARROW"
tm send-keys -t "$session" Escape
expect_text "475.0250 MHz NARROW"
tm send-keys -t "$session" Escape
expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"
tm send-keys -t "$session" Escape
[ "$(exit_status_in "$work/status")" = 0 ] || fail "the reading trainer did not end with status 0"
screen | grep -q "TX POWER *455.0250 NARROW *101 " || fail "band 1 did not store 101 by hand"
end_serving
echo "$protocol test set lost and found again"
