# Sourced by the runs that serve a VXI-11 instrument. A machine's portmapper knows one VXI-11
# instrument at a time, and test runs of several build trees may share the machine: each such run
# holds this lock, machine-wide, while it serves. Waits up to 200 s for it.
vxi11_lock=${TMPDIR:-/tmp}/rv2150qz-vxi11.lock
exec 9>>"$vxi11_lock"
flock -w 200 9 || { echo "FAIL: another run held $vxi11_lock for 200 s"; exit 1; }
