/*
 * Parses an instrument address typed as text into its kind, host, port, device and bus settings,
 * without opening anything. parseInstrumentAddress picks a parser by the prefix, and that parser
 * fills the shared InstrumentAddress while it checks each part. Fields are often stored before
 * their check, so the address has meaning only when the result is true. Failures inside the
 * parsers carry no reason; they all end in the one message that lists the accepted forms.
 */
#include "instrument/InstrumentAddress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace rv {
namespace {

using Kind = InstrumentAddress::Kind;

// A serial address that gives a rate must give one of these.
constexpr std::array<int, 8> baudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The whole text must be the number: empty text, "80x", " 80" and "+80" all fail. `number` may
// already hold an out-of-range value when the result is false.
bool readNumber(std::string_view text, int low, int high, int& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= low &&
         number <= high;
}

// At least one character must follow "/dev/", and ".." is refused anywhere so that the path cannot
// climb out of that folder.
bool isDevicePath(std::string_view path) {
  return path.size() > 5 && path.substr(0, 5) == "/dev/" &&
         path.find("..") == std::string_view::npos;
}

// HOST or HOST:PORT, with [v6] for an IPv6 host.
bool readHostPort(std::string_view text, int defaultPort, InstrumentAddress& address) {
  std::string_view host = text;
  std::string_view port;
  // Brackets keep the colons of an IPv6 host apart from the one before the port: "[fe80::1]:5025"
  // gives host "fe80::1" and port 5025. After the bracket only a colon or the end may follow.
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    if (!rest.empty()) port = rest.substr(1);
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of("/?@ ") != std::string_view::npos) return false;
  address.host = std::string(host);
  address.port = defaultPort;
  // An empty port, as in "host" or "host:", keeps the default set above; a port that is given must
  // be 1 to 65535.
  return port.empty() || readNumber(port, 1, 65535, address.port);
}

// The value of `key` in a query "a=1&b=2"; empty when it is not there.
std::string_view queryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    // The item must be longer than the key, which makes the index valid, and '=' must follow at
    // once, so "addr2=5" does not answer for "addr". The first match wins.
    if (item.size() > key.size() && item.substr(0, key.size()) == key && item[key.size()] == '=')
      return item.substr(key.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// An instrument's name on a LAN instrument server: a letter, then letters, digits, '_' and ','
// (inst0, gpib0,7, hislip0).
bool isDeviceName(std::string_view name) {
  if (name.empty() || std::isalpha(static_cast<unsigned char>(name.front())) == 0) return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == ','; });
}

// Colons and brackets are refused here, so the forms that use this check take neither a port in
// the host part nor an IPv6 address.
bool isHostName(std::string_view host) {
  return !host.empty() && host.find_first_of("/?@ :[]") == std::string_view::npos;
}

std::string upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

// hislipN[,PORT]: the HiSLIP form of a VISA device name.
bool readHislipName(std::string_view name, InstrumentAddress& address) {
  // "hislip0,4881" gives device "hislip0" and port 4881; without a comma the whole name is the
  // device and the default port stays.
  const std::size_t comma = name.find(',');
  address.kind = Kind::hislip;
  address.device = std::string(name.substr(0, comma));
  address.port = InstrumentAddress::hislipPort;
  if (!isDeviceName(address.device) || address.device.find(',') != std::string::npos) return false;
  return comma == std::string_view::npos ||
         readNumber(name.substr(comma + 1), 1, 65535, address.port);
}

// Expects `text` to begin with "TCPIP" in either case, as the caller has checked; the five
// characters are skipped unseen. A board number after them is accepted but not kept.
bool parseVisa(std::string_view text, InstrumentAddress& address) {
  // TCPIP[n]::HOST::PORT::SOCKET, TCPIP[n]::HOST[::DEVICE]::INSTR
  std::string_view rest = text.substr(5);
  while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())))
    rest.remove_prefix(1);
  if (rest.substr(0, 2) != "::") return false;
  rest.remove_prefix(2);
  std::vector<std::string_view> parts;
  for (std::size_t end; (end = rest.find("::")) != std::string_view::npos;) {
    parts.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  parts.push_back(rest);
  const std::string kind = upper(parts.back());
  if (!isHostName(parts.front())) return false;
  address.host = std::string(parts.front());
  // The last part decides the form; a raw socket needs its port, so exactly three parts.
  if (kind == "SOCKET" && parts.size() == 3) {
    address.kind = Kind::tcp;
    return readNumber(parts[1], 1, 65535, address.port);
  }
  if (kind != "INSTR" || parts.size() > 3) return false;
  const std::string_view device = parts.size() == 3 ? parts[1] : "inst0";
  // Tested before the VXI-11 case, since "hislip0" would also pass as a device name there.
  if (startsWithNoCase(device, "hislip")) return readHislipName(device, address);
  address.kind = Kind::vxi11;
  address.device = std::string(device);
  return isDeviceName(device);
}

// HOST[/DEVICE] after vxi11://; HOST[:PORT][/NAME] after hislip://.
bool parseLan(std::string_view rest, Kind kind, InstrumentAddress& address) {
  const std::size_t slash = rest.find('/');
  const bool hislip = kind == Kind::hislip;
  address.kind = kind;
  // A missing slash means the default name, but "host/" gives an empty name, which the check below
  // refuses.
  address.device = slash == std::string_view::npos ? (hislip ? "hislip0" : "inst0")
                                                   : std::string(rest.substr(slash + 1));
  const std::string_view where = rest.substr(0, slash);
  if (!isDeviceName(address.device)) return false;
  // A HiSLIP sub-address has no ",N" part: the port goes after the host.
  if (hislip && address.device.find(',') != std::string::npos) return false;
  // Only the HiSLIP form can carry a port after the host; for VXI-11 a colon makes isHostName
  // fail.
  if (hislip) return readHostPort(where, InstrumentAddress::hislipPort, address);
  address.host = std::string(where);
  return isHostName(where);
}

bool parseSerial(std::string_view rest, InstrumentAddress& address) {
  const std::size_t question = rest.find('?');
  address.kind = Kind::serial;
  address.device = std::string(rest.substr(0, question));
  if (!isDevicePath(address.device)) return false;
  // Without a query the baud rate keeps its default. Once there is a '?', a valid baud is
  // required.
  if (question == std::string_view::npos) return true;
  const std::string_view baud = queryValue(rest.substr(question + 1), "baud");
  // The wide range only bounds the parse; the list decides, so 9600 passes and 9601 does not.
  return readNumber(baud, 1, 1'000'000, address.baud) &&
         std::find(baudRates.begin(), baudRates.end(), address.baud) != baudRates.end();
}

bool parseGpib(std::string_view rest, InstrumentAddress& address) {
  const std::size_t question = rest.find('?');
  if (question == std::string_view::npos) return false;
  const std::string_view adapter = rest.substr(0, question);
  address.kind = Kind::gpib;
  // The address on the bus has no default: a missing "addr" gives empty text, which readNumber
  // refuses.
  if (!readNumber(queryValue(rest.substr(question + 1), "addr"), 0, 30, address.gpibAddress))
    return false;
  // A leading '/' marks an adapter on a local device; anything else is read as a network host with
  // an optional port.
  if (!adapter.empty() && adapter.front() == '/') {
    address.device = std::string(adapter);
    return isDevicePath(adapter);
  }
  return readHostPort(adapter, InstrumentAddress::adapterPort, address);
}

}  // namespace

bool parseInstrumentAddress(std::string_view text, InstrumentAddress& address, std::string& error) {
  // Cleared first, so nothing from an earlier parse remains; the typed text is kept even when
  // parsing fails.
  address = InstrumentAddress{};
  address.text = std::string(text);
  bool ok = false;
  if (startsWithNoCase(text, "tcp://")) {
    address.kind = Kind::tcp;
    ok = readHostPort(text.substr(6), InstrumentAddress::scpiPort, address);
  } else if (startsWithNoCase(text, "vxi11://")) {
    ok = parseLan(text.substr(8), Kind::vxi11, address);
  } else if (startsWithNoCase(text, "hislip://")) {
    ok = parseLan(text.substr(9), Kind::hislip, address);
  } else if (startsWithNoCase(text, "tcpip")) {
    ok = parseVisa(text, address);
  } else if (startsWithNoCase(text, "usbtmc://")) {
    address.kind = Kind::usbtmc;
    address.device = std::string(text.substr(9));
    ok = isDevicePath(address.device);
  } else if (text.substr(0, 11) == "/dev/usbtmc") {
    // The bare device path is matched in its exact case, unlike the prefixes.
    address.kind = Kind::usbtmc;
    address.device = std::string(text);
    ok = isDevicePath(address.device);
  } else if (startsWithNoCase(text, "serial://")) {
    ok = parseSerial(text.substr(9), address);
  } else if (startsWithNoCase(text, "gpib://")) {
    ok = parseGpib(text.substr(7), address);
  }
  // Text that matched no prefix arrives here as well, with `ok` still false. On success `error` is
  // left untouched.
  if (!ok) {
    error = "\"" + std::string(text) +
            "\" is no instrument address: use tcp://HOST[:PORT], TCPIP::HOST::PORT::SOCKET, "
            "vxi11://HOST[/DEVICE], TCPIP::HOST[::DEVICE]::INSTR, hislip://HOST[:PORT][/NAME], "
            "TCPIP::HOST::hislip0[,PORT]::INSTR, usbtmc:///dev/usbtmcN, "
            "serial:///dev/DEVICE?baud=N or gpib://ADAPTER?addr=N";
  }
  return ok;
}

}  // namespace rv
