"""Reads the trainer's simulated test set as a third-party SCPI client would, through PyVISA's
pure-Python backend and the VISA socket resource. Prints the identity and the power reading;
exits 1 with the reason when either is wrong. With --keyed the transmitter is on and the power
must be a reading; without it the transmitter is off and the reading must be SCPI's no reading.
The first argument is the test set's port, read through TCPIP0::127.0.0.1::PORT::SOCKET, or a
whole VISA resource name (TCPIP::127.0.0.1::INSTR: VXI-11)."""
import sys

try:
    import pyvisa
except ImportError:
    print("SKIP: python3-pyvisa-py is not installed")
    sys.exit(77)

where = sys.argv[1]
resource = f"TCPIP0::127.0.0.1::{where}::SOCKET" if where.isdigit() else where
keyed = "--keyed" in sys.argv[2:]
manager = pyvisa.ResourceManager("@py")
monitor = manager.open_resource(resource,
                                read_termination="\n", write_termination="\n", timeout=2000)
identity = monitor.query("*IDN?").strip()
power = float(monitor.query("MEAS:RFR:POW?"))
errors = monitor.query("SYST:ERR?").strip()
monitor.close()
print(f"identity {identity}; power {power}; errors {errors}")
if identity.count(",") != 3:
    sys.exit(f"FAIL: *IDN? answered {identity!r}")
if keyed and not 0 < power < 1e3:
    sys.exit(f"FAIL: the keyed transmitter reads {power} W")
if not keyed and power < 9.9e37:
    sys.exit(f"FAIL: the transmitter is off, yet the power reads {power} W")
if not errors.startswith("0,"):
    sys.exit(f"FAIL: the error queue holds {errors!r}")
