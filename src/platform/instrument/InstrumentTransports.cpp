/*
 * Chooses the transport class for an instrument address and passes it the address fields that
 * class needs. Most kinds map straight to one class; GPIB takes two steps, a transport to the
 * adapter and a wrapper around it.
 */
#include "platform/instrument/InstrumentTransports.h"

#include "platform/instrument/GpibAdapterTransport.h"
#include "platform/instrument/HislipTransport.h"
#include "platform/instrument/SerialTransport.h"
#include "platform/instrument/TcpTransport.h"
#include "platform/instrument/UsbTmcTransport.h"
#include "platform/instrument/Vxi11Transport.h"

namespace rv {

std::unique_ptr<Transport> makeTransport(const InstrumentAddress& address, Clock& clock) {
  using Kind = InstrumentAddress::Kind;
  switch (address.kind) {
    case Kind::tcp:
      return std::make_unique<TcpTransport>(address.host, address.port, clock);
    case Kind::vxi11:
      return std::make_unique<Vxi11Transport>(address.host, address.device, clock);
    case Kind::hislip:
      return std::make_unique<HislipTransport>(address.host, address.port, address.device, clock);
    case Kind::usbtmc:
      return std::make_unique<UsbTmcTransport>(address.device, clock);
    case Kind::serial:
      return std::make_unique<SerialTransport>(address.device, address.baud, clock);
    case Kind::gpib:
      break;
  }
  std::unique_ptr<Transport> adapter;
  // A device name means an adapter on a serial line, and it wins over a host if both are set.
  if (address.device.empty()) {
    adapter = std::make_unique<TcpTransport>(address.host, address.port, clock);
  } else {
    adapter = std::make_unique<SerialTransport>(address.device, address.baud, clock);
  }
  // The wrapper takes ownership of the adapter's transport, so the caller holds one object.
  return std::make_unique<GpibAdapterTransport>(std::move(adapter), address.gpibAddress);
}

}  // namespace rv
