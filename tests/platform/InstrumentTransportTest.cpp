/*
 * Drives the instrument transports against peers inside the test process: a local TCP server, or
 * the master end of a pseudo-terminal. The tests play both sides in one thread, so a reply is put
 * on the line before the transport is asked to read it. Apart from the cases about failing to
 * connect, they follow connect, send, check what the peer heard, reply, read. Silence must end in
 * `timedOut` at the deadline, not in an error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "instrument/InstrumentAddress.h"
#include "platform/LocalPeers.h"
#include "platform/PtyPair.h"
#include "platform/instrument/GpibAdapterTransport.h"
#include "platform/instrument/InstrumentTransports.h"
#include "platform/instrument/SerialTransport.h"
#include "platform/instrument/TcpTransport.h"
#include "platform/instrument/UsbTmcTransport.h"
#include "platform/serial/SteadyClock.h"

namespace rv {
namespace {

using namespace std::chrono_literals;

// Deadlines are absolute times, so this is called afresh for each step; one stored value would
// make the later steps share the two seconds.
Instant soon(Clock& clock) {
  return clock.now() + 2s;
}

// A silent peer lets the deadline pass, and not a moment before it.
void expectDeadlineHolds(Transport& transport, Clock& clock) {
  std::string line;
  // Taken once, before the call, so that the wait is measured against the very instant the
  // transport was given.
  const Instant deadline = clock.now() + 50ms;
  EXPECT_EQ(transport.readLine(line, deadline), TransportStatus::timedOut);
  EXPECT_GE(clock.now(), deadline);
}

// With the pseudo-terminal's master as the instrument: `transport` connects, sends `command` and
// reads back `reply`, which arrives as `sent`; a silent instrument then lets the deadline pass.
void expectExchangeOverPty(Transport& transport, test::PtyPair& pty, Clock& clock,
                           const std::string& command, const std::string& sent,
                           const std::string& reply) {
  // A failing ASSERT only leaves this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_EQ(transport.connect(soon(clock)), TransportStatus::ok);
  ASSERT_EQ(transport.sendLine(command, soon(clock)), TransportStatus::ok);
  EXPECT_EQ(test::LocalServer::readLineFrom(pty.master()), command);
  ASSERT_TRUE(pty.send(sent));
  std::string line;
  ASSERT_EQ(transport.readLine(line, soon(clock)), TransportStatus::ok);
  EXPECT_EQ(line, reply);
  expectDeadlineHolds(transport, clock);
}

TEST(TcpTransport, AsksAndReadsAReplyFromALocalServer) {
  SteadyClock clock;
  test::LocalServer server;
  ASSERT_GT(server.port(), 0);
  TcpTransport transport("127.0.0.1", server.port(), clock);
  ASSERT_EQ(transport.connect(soon(clock)), TransportStatus::ok);
  // Connecting succeeds before this because the system completes the connection for a listening
  // socket; no second thread is needed.
  ASSERT_TRUE(server.accept());
  ASSERT_EQ(transport.sendLine("*IDN?", soon(clock)), TransportStatus::ok);
  EXPECT_EQ(server.receiveLine(), "*IDN?");
  // Two lines go out in one piece. The first read must end at the first line end and drop the CR
  // too, leaving "late" behind for `clear` to discard.
  ASSERT_TRUE(server.send("Bench,SM-1,7,1.0\r\nlate\n"));
  std::string line;
  ASSERT_EQ(transport.readLine(line, soon(clock)), TransportStatus::ok);
  EXPECT_EQ(line, "Bench,SM-1,7,1.0");
  // What came after the reply does not stand in for the next one.
  transport.clear();
  // Without the `clear` above, "late" would be read here and the call would return `ok` instead of
  // `timedOut`.
  expectDeadlineHolds(transport, clock);
  ASSERT_TRUE(server.send("24.5\n"));
  ASSERT_EQ(transport.readLine(line, soon(clock)), TransportStatus::ok);
  EXPECT_EQ(line, "24.5");
}

TEST(TcpTransport, TellsARefusedConnectionAndAPeerThatWentAway) {
  SteadyClock clock;
  int closedPort = 0;
  {
    // Leaving the block destroys this server, so its port number was valid a moment ago but has no
    // listener now.
    test::LocalServer gone;
    closedPort = gone.port();
  }
  TcpTransport refused("127.0.0.1", closedPort, clock);
  EXPECT_EQ(refused.connect(soon(clock)), TransportStatus::closed);
  EXPECT_NE(refused.lastError().find("refused"), std::string::npos) << refused.lastError();

  test::LocalServer server;
  TcpTransport transport("127.0.0.1", server.port(), clock);
  ASSERT_EQ(transport.connect(soon(clock)), TransportStatus::ok);
  ASSERT_TRUE(server.accept());
  server.dropPeer();
  std::string line;
  // A peer that hangs up is told apart from a silent one: `closed`, not `timedOut`.
  EXPECT_EQ(transport.readLine(line, soon(clock)), TransportStatus::closed);
}

TEST(TcpTransport, TheVisaSocketFormReachesTheSameServer) {
  SteadyClock clock;
  test::LocalServer server;
  InstrumentAddress address;
  std::string error;
  ASSERT_TRUE(parseInstrumentAddress(
      "TCPIP0::127.0.0.1::" + std::to_string(server.port()) + "::SOCKET", address, error));
  const std::unique_ptr<Transport> transport = makeTransport(address, clock);
  ASSERT_EQ(transport->connect(soon(clock)), TransportStatus::ok);
  EXPECT_EQ(transport->address(), "tcp://127.0.0.1:" + std::to_string(server.port()));
  ASSERT_TRUE(server.accept());
  ASSERT_EQ(transport->sendLine("MEAS:AFR:FM?", soon(clock)), TransportStatus::ok);
  EXPECT_EQ(server.receiveLine(), "MEAS:AFR:FM?");
}

TEST(SerialTransport, TalksOverAPseudoTerminalAndHoldsItExclusively) {
  SteadyClock clock;
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SerialTransport transport(pty.slavePath(), 19200, clock);
  ASSERT_NO_FATAL_FAILURE(expectExchangeOverPty(transport, pty, clock, "SYST:ERR?",
                                                "0,\"No error\"\r\n", "0,\"No error\""));

  // `transport` is still connected here and must stay in scope: its hold on the line is what makes
  // the second connect fail.
  SerialTransport second(pty.slavePath(), 9600, clock);
  EXPECT_EQ(second.connect(soon(clock)), TransportStatus::failed);
  EXPECT_FALSE(second.lastError().empty());
}

TEST(SerialTransport, RefusesAPathThatIsNoSerialLine) {
  SteadyClock clock;
  // /dev/null can be opened but is no terminal, so opening the path is not enough for `connect` to
  // succeed.
  SerialTransport transport("/dev/null", 9600, clock);
  EXPECT_EQ(transport.connect(soon(clock)), TransportStatus::failed);
  EXPECT_EQ(transport.lastError(), "not a serial line");
}

TEST(GpibAdapterTransport, SetsTheAdapterUpOnceAndAsksForEachReply) {
  SteadyClock clock;
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  GpibAdapterTransport transport(std::make_unique<SerialTransport>(pty.slavePath(), 9600, clock),
                                 7);
  ASSERT_EQ(transport.connect(soon(clock)), TransportStatus::ok);
  // Connecting sends these five lines in this order; the last carries the bus address given to the
  // constructor.
  for (const char* setUp : {"++mode 1", "++auto 0", "++eos 2", "++eoi 1", "++addr 7"})
    EXPECT_EQ(test::LocalServer::readLineFrom(pty.master()), setUp);
  ASSERT_EQ(transport.sendLine("MEAS:RFR:POW?", soon(clock)), TransportStatus::ok);
  EXPECT_EQ(test::LocalServer::readLineFrom(pty.master()), "MEAS:RFR:POW?");
  // The reply is put on the line before the adapter has been asked for it, since `readLine` both
  // writes "++read eoi" and waits for the answer.
  ASSERT_TRUE(pty.send("2.5E+01\n"));
  std::string line;
  ASSERT_EQ(transport.readLine(line, soon(clock)), TransportStatus::ok);
  EXPECT_EQ(test::LocalServer::readLineFrom(pty.master()), "++read eoi");
  EXPECT_EQ(line, "2.5E+01");
  // A line starting with "++" would be a command to the adapter itself, so it is refused. That
  // nothing was written shows two lines below, where the next line heard is "++read eoi".
  EXPECT_EQ(transport.sendLine("++clr", soon(clock)), TransportStatus::failed);
  // The earlier reply has been taken, so this read asks the adapter again, and that request is
  // still open when the deadline passes.
  expectDeadlineHolds(transport, clock);
  EXPECT_EQ(test::LocalServer::readLineFrom(pty.master()), "++read eoi");
  // Looking again for the same reply asks the adapter no second time.
  EXPECT_EQ(transport.readLine(line, clock.now()), TransportStatus::timedOut);
  // The late reply answers the request still open from the timed-out read. The master hears
  // "*IDN?" next at the end of the test, which proves that neither of the last two reads sent
  // another "++read eoi".
  ASSERT_TRUE(pty.send("1.5E+03\n"));
  ASSERT_EQ(transport.readLine(line, soon(clock)), TransportStatus::ok);
  EXPECT_EQ(line, "1.5E+03");
  // A stray empty line waiting on the link must not keep the next command from going out.
  ASSERT_TRUE(pty.send("\n"));
  EXPECT_EQ(transport.sendLine("*IDN?", soon(clock)), TransportStatus::ok);
  EXPECT_EQ(test::LocalServer::readLineFrom(pty.master()), "*IDN?");
}

TEST(GpibAdapterTransport, ALanAdapterIsReachedOverTcp) {
  SteadyClock clock;
  test::LocalServer server;
  InstrumentAddress address;
  std::string error;
  ASSERT_TRUE(parseInstrumentAddress(
      "gpib://127.0.0.1:" + std::to_string(server.port()) + "?addr=12", address, error));
  const std::unique_ptr<Transport> transport = makeTransport(address, clock);
  ASSERT_EQ(transport->connect(soon(clock)), TransportStatus::ok);
  ASSERT_TRUE(server.accept());
  // These lines were sent during `connect`, before the server accepted, and waited in the socket.
  // The set-up is the same as over a serial line, with the address taken from "addr=12".
  for (const char* setUp : {"++mode 1", "++auto 0", "++eos 2", "++eoi 1", "++addr 12"})
    EXPECT_EQ(server.receiveLine(), setUp);
}

// The kernel's USBTMC node is one path read and written; a raw pseudo-terminal stands in for it.
TEST(UsbTmcTransport, AsksAndReadsThroughTheNode) {
  SteadyClock clock;
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // A pseudo-terminal starts out echoing and translating line ends, which a device node does not
  // do; raw mode passes the bytes through unchanged.
  ASSERT_TRUE(test::makeRaw(pty.slavePath()));
  UsbTmcTransport transport(pty.slavePath(), clock);
  ASSERT_NO_FATAL_FAILURE(expectExchangeOverPty(transport, pty, clock, "*IDN?",
                                                "Bench,SM-1,7,1.0\n", "Bench,SM-1,7,1.0"));
  EXPECT_EQ(transport.address(), "usbtmc://" + pty.slavePath());

  UsbTmcTransport missing("/dev/usbtmc-none", clock);
  // A missing node is reported by `connect`, as `failed`; constructing the transport gives no
  // error.
  EXPECT_EQ(missing.connect(soon(clock)), TransportStatus::failed);
}

}  // namespace
}  // namespace rv
