#!/usr/bin/env bash
# A third-party SCPI client reads the trainer's simulated test set with the VISA socket form
# TCPIP0::127.0.0.1::PORT::SOCKET: on the menu the transmitter is off and the power is no reading;
# with the first transmit power band keyed it is the bench's reading, the one the panel shows.
set -u
trainer=$1
data_dir=$2
client=$(dirname "$0")/visa_client.py
session=visa
# shellcheck source=tests/e2e/tmux_session.sh
. "$(dirname "$0")/tmux_session.sh"
# The Debian package serves the system's Python, whatever else is first on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c "import pyvisa" 2>/dev/null || { echo "SKIP: python3-pyvisa-py is not installed"; exit 77; }
# A port that is free now; the trainer takes it at once.
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cd "$data_dir" || exit 1
tm new-session -d -s visa -x 80 -y 30 \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$trainer' --seed 5 --test-set perfect --scpi-port $port; \
   sleep 60" || exit 1
expect_text "SCPI 127.0.0.1:$port"
"$python" "$client" "$port" || fail "the client on the menu"
start_up
tm send-keys -t visa Down Enter
expect_text "Transmitter ON"
out=$("$python" "$client" "$port" --keyed) || fail "the client with band 1 keyed: $out"
echo "$out"
shown=$(screen | grep -o "Power *[0-9.]* W" | grep -o "[0-9.]*")
[[ $out == *"power $shown"* ]] || fail "the client read \"$out\", the panel shows $shown W"
tm send-keys -t visa Escape Escape Escape
expect_text "ADJUSTMENT MENU FOR THE RV2150QZ"
tm send-keys -t visa Escape
echo "third-party client run passed"
