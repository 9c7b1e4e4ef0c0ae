// The LAN instrument protocols end to end on 127.0.0.1: this program's HiSLIP and VXI-11 clients
// against the trainer's servers of the same protocols. The VXI-11 cases need the machine's
// portmapper (rpcbind), which the test run starts; without one they are skipped.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "instrument/InstrumentAddress.h"
#include "platform/LocalPeers.h"
#include "platform/instrument/HislipMessage.h"
#include "platform/instrument/HislipServer.h"
#include "platform/instrument/HislipTransport.h"
#include "platform/instrument/InstrumentTransports.h"
#include "platform/instrument/Vxi11Server.h"
#include "platform/instrument/Vxi11Transport.h"
#include "platform/serial/SteadyClock.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// Each call gives a fresh two-second limit, so slow earlier steps do not use up the time of later
// ones.
Instant soon(Clock& clock) {
  return clock.now() + 2s;
}

// A test set that names itself, answers "COUNT?" with how many lines it has heard, and says
// nothing to anything else.
ScpiServer::Answer bench(std::atomic<int>& heard) {
  // The counter is captured by reference and must outlive the server that holds this function; the
  // tests declare it before the server for that reason. It is atomic, so the count holds whichever
  // thread the server calls from.
  return [&heard](std::string_view line) -> std::optional<std::string> {
    // Counted before the line is looked at, so "COUNT?" includes itself.
    ++heard;
    if (line == "*IDN?") return "Bench,SM-1,7,1.0";
    if (line == "COUNT?") return std::to_string(heard.load());
    return std::nullopt;
  };
}

std::string query(Transport& transport, Clock& clock, const std::string& command) {
  // The bracketed texts are no possible reply of `bench`, so a failed comparison shows whether
  // sending or reading went wrong.
  if (transport.sendLine(command, soon(clock)) != TransportStatus::ok) return "(not sent)";
  std::string line;
  if (transport.readLine(line, soon(clock)) != TransportStatus::ok) return "(no reply)";
  return line;
}

// The exchanges every transport must get right: a reply, a command without one, a query that
// finds no answer by its deadline (and not before), and the link still good after it.
void expectExchanges(Transport& transport, Clock& clock) {
  ASSERT_EQ(transport.connect(soon(clock)), TransportStatus::ok) << transport.lastError();
  EXPECT_EQ(query(transport, clock, "*IDN?"), "Bench,SM-1,7,1.0");
  // This command gets no answer. If the transport waited for one or left something behind, the
  // exchanges after it would go wrong.
  ASSERT_EQ(transport.sendLine("RFG:FREQ 465025000", soon(clock)), TransportStatus::ok);
  ASSERT_EQ(transport.sendLine("SILENT?", soon(clock)), TransportStatus::ok);
  std::string line;
  const Instant deadline = clock.now() + 100ms;
  EXPECT_EQ(transport.readLine(line, deadline), TransportStatus::timedOut);
  EXPECT_GE(clock.now(), deadline);
  // Four lines: "*IDN?", the frequency command, "SILENT?" and this one. A lost or repeated line
  // would change the number, and a link left out of step by the timeout would give no reply or a
  // wrong one.
  EXPECT_EQ(query(transport, clock, "COUNT?"), "4");
}

TEST(HislipMessage, FramesAndUnframesAndRefusesWhatIsNoMessage) {
  // The payload is 6 bytes, so the whole message is 16 + 6 = 22.
  const std::string wire = encodeHislip({HislipMessage::dataEnd, 1, 0xffffff02, "*IDN?\n"});
  ASSERT_EQ(wire.size(), HislipMessage::headerSize + 6);
  // Bytes 0 to 7: "HS", the type, the control byte, then the parameter with its high byte first.
  EXPECT_EQ(wire.substr(0, 8), std::string("HS\x07\x01\xff\xff\xff\x02", 8));
  // Bytes 8 to 15: the payload length, also high byte first. The length is passed to the string
  // because the literal contains NULs.
  EXPECT_EQ(wire.substr(8, 8), std::string("\0\0\0\0\0\0\0\x06", 8));

  struct Case {
    std::string bytes;
    // Largest payload accepted. The 6-byte payload fits under 64, but with 5 the message is
    // refused although it is complete.
    std::size_t limit;
    HislipDecode expected;
    std::size_t left;  // bytes still there after the call
  };
  // Bytes are used up only by a complete message: the first case leaves the "HS" of the next one,
  // the others leave the input as it was. A cut in the header (15 bytes) or the payload (20 of 22)
  // asks for more, and so does a lone "H", which may still become a message; text that cannot
  // start one is bad at once.
  const Case cases[] = {
      {wire + "HS", 64, HislipDecode::ok, 2},
      {wire.substr(0, 15), 64, HislipDecode::more, 15},
      {wire.substr(0, 20), 64, HislipDecode::more, 20},
      {wire, 5, HislipDecode::bad, wire.size()},
      {"*IDN?\n" + wire, 64, HislipDecode::bad, wire.size() + 6},
      {"H", 64, HislipDecode::more, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    // Decoding removes what it has read from the string, so it works on a copy of the constant
    // case.
    std::string bytes = c.bytes;
    HislipMessage message;
    EXPECT_EQ(decodeHislip(bytes, message, c.limit), c.expected);
    EXPECT_EQ(bytes.size(), c.left);
    if (c.expected != HislipDecode::ok) continue;
    EXPECT_EQ(message.type, HislipMessage::dataEnd);
    EXPECT_EQ(message.control, 1);
    EXPECT_EQ(message.parameter, 0xffffff02);
    EXPECT_EQ(message.payload, "*IDN?\n");
  }
}

TEST(Hislip, TheClientTalksToTheServerAndIsToldOfAWrongNameAndALostLink) {
  SteadyClock clock;
  std::atomic<int> heard{0};
  HislipServer server;
  std::string problem;
  // Port 0 lets the system pick a free one, which is why the address below is built from
  // `server.port()`.
  ASSERT_TRUE(server.start(0, bench(heard), problem)) << problem;
  InstrumentAddress address;
  ASSERT_TRUE(parseInstrumentAddress(
      "TCPIP::127.0.0.1::hislip0," + std::to_string(server.port()) + "::INSTR", address, problem));
  const std::unique_ptr<Transport> transport = makeTransport(address, clock);
  EXPECT_EQ(transport->address(),
            "hislip://127.0.0.1:" + std::to_string(server.port()) + "/hislip0");
  expectExchanges(*transport, clock);

  // The first client stays connected meanwhile; the server must refuse the unknown name on a
  // connection of its own and say which name it was.
  HislipTransport wrong("127.0.0.1", server.port(), "hislip3", clock);
  EXPECT_NE(wrong.connect(soon(clock)), TransportStatus::ok);
  EXPECT_NE(wrong.lastError().find("no such device: hislip3"), std::string::npos)
      << wrong.lastError();

  server.stop();
  std::string line;
  // Stopping the server must reach a client that is only reading, as `closed` and not as a
  // timeout. Connecting again finds no listener.
  EXPECT_EQ(transport->readLine(line, soon(clock)), TransportStatus::closed);
  EXPECT_EQ(transport->connect(soon(clock)), TransportStatus::closed);
}

TEST(Hislip, APeerThatSpeaksSomethingElseIsNoHislipInstrument) {
  SteadyClock clock;
  test::LocalServer peer;
  HislipTransport transport("127.0.0.1", peer.port(), "hislip0", clock);
  // The peer needs its own thread because `connect` waits for the peer's part of the HiSLIP
  // opening while the peer has yet to accept and send.
  std::thread answer([&peer] {
    if (peer.accept()) (void)peer.send("Bench,SM-1,7,1.0\n");
  });
  EXPECT_EQ(transport.connect(soon(clock)), TransportStatus::failed);
  // Joined before `peer` goes out of scope, since the thread uses it by reference.
  answer.join();
  EXPECT_NE(transport.lastError().find("not HiSLIP"), std::string::npos) << transport.lastError();
}

// True when a portmapper answers on this machine.
bool portmapperRuns() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(111);
  // Connecting to TCP port 111 on the loopback address is the whole check; no request is sent. If
  // no socket could be made, connecting on -1 fails too and the result is false.
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  ::close(fd);
  return answers;
}

// The machine-wide lock of the runs that serve a VXI-11 instrument (tests/e2e/vxi11_lock.sh):
// test runs of several build trees may share the machine and its one VXI-11 registration.
class Vxi11Lock {
 public:
  Vxi11Lock() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/rv2150qz-vxi11.lock";
    // Append mode without truncation leaves the file's contents alone. Close-on-exec keeps a
    // started program from inheriting the descriptor and holding the lock after this object is
    // gone.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    // Waits without a time limit until another holder lets go. If the file could not be opened, no
    // lock is taken and the test goes on.
    if (fd_ >= 0) (void)::flock(fd_, LOCK_EX);
  }
  ~Vxi11Lock() {
    // Closing the descriptor releases the lock; the file itself stays for the next run.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time and release the lock early.
  Vxi11Lock(const Vxi11Lock&) = delete;
  Vxi11Lock& operator=(const Vxi11Lock&) = delete;

 private:
  int fd_ = -1;
};

TEST(Vxi11, TheClientTalksToTheServerAndIsToldOfAWrongDeviceAndALostLink) {
  // Declared first so that it is destroyed last, after the servers below are gone and the
  // registration is free for the next run.
  const Vxi11Lock lock;
  if (!portmapperRuns()) GTEST_SKIP() << "no portmapper (rpcbind) on this machine";
  SteadyClock clock;
  std::atomic<int> heard{0};
  Vxi11Server server;
  std::string problem;
  ASSERT_TRUE(server.start(0, bench(heard), problem)) << problem;
  Vxi11Server second;
  // The portmapper holds one registration of this service for the machine, so a second server must
  // refuse to start and say why.
  EXPECT_FALSE(second.start(0, bench(heard), problem));
  EXPECT_NE(problem.find("another VXI-11 instrument"), std::string::npos) << problem;

  InstrumentAddress address;
  ASSERT_TRUE(parseInstrumentAddress("TCPIP0::127.0.0.1::INSTR", address, problem));
  const std::unique_ptr<Transport> transport = makeTransport(address, clock);
  // The parsed address names no device, and "inst0" is filled in.
  EXPECT_EQ(transport->address(), "vxi11://127.0.0.1/inst0");
  EXPECT_FALSE(transport->takesRepliesWithoutWaiting());
  expectExchanges(*transport, clock);

  Vxi11Transport wrong("127.0.0.1", "gpib0,7", clock);
  EXPECT_EQ(wrong.connect(soon(clock)), TransportStatus::failed);
  EXPECT_EQ(wrong.lastError(), "no VXI-11 device gpib0,7 on 127.0.0.1 (error 3)");

  server.stop();
  // The transport still believes it is connected here, so the loss shows on the first send. Its
  // error text is checked before `connect` replaces it.
  EXPECT_EQ(transport->sendLine("*IDN?", soon(clock)), TransportStatus::closed);
  EXPECT_EQ(transport->lastError(), "VXI-11 link to 127.0.0.1 lost");
  // Here `failed`, where HiSLIP gave `closed`: the portmapper still answers but no longer lists
  // the instrument, so stopping the server has withdrawn the registration.
  EXPECT_EQ(transport->connect(soon(clock)), TransportStatus::failed);
  EXPECT_EQ(transport->lastError(),
            "no VXI-11 instrument is registered with the portmapper of 127.0.0.1");
}

TEST(Vxi11, AnUnknownHostIsSaidSo) {
  SteadyClock clock;
  // Names under ".invalid" are reserved never to resolve, so the lookup itself fails and the test
  // needs neither the lock nor a portmapper.
  Vxi11Transport transport("no-such-host.invalid", "inst0", clock);
  EXPECT_EQ(transport.connect(soon(clock)), TransportStatus::failed);
  // `rfind` from position 0 matches only at the start of the text.
  EXPECT_EQ(transport.lastError().rfind("unknown host", 0), 0u) << transport.lastError();
}

}  // namespace
}  // namespace rv
