/*
 * Checks the search for measuring instruments from the question asked to the text printed.
 * printInstrumentListing is fed by a fake discovery, askIdentity talks to a local TCP server, and
 * askSerialLines talks to pseudo-terminals whose far ends are played by threads. Both kinds of
 * simulated instrument record the lines they hear, so the tests can prove that nothing but *IDN?
 * reached them. The mDNS and USBTMC tests check how addresses and names are derived, the latter on
 * a directory tree built in a temporary folder.
 */
#include "setup/InstrumentSearch.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/PtyPair.h"
#include "platform/instrument/LanDiscovery.h"
#include "platform/instrument/ScpiServer.h"
#include "platform/instrument/UsbTmcDevices.h"
#include "platform/serial/SteadyClock.h"
#include "support/TempDir.h"

namespace rv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

InstrumentDrivers genericDrivers() {
  InstrumentDrivers drivers;
  std::string error;
  EXPECT_TRUE(drivers.parse("[generic]\nmeasure_power = MEAS:RFR:POW?\n", error)) << error;
  return drivers;
}

// A search that finds what the test says.
class FakeDiscovery final : public InstrumentDiscovery {
 public:
  explicit FakeDiscovery(std::vector<FoundInstrument> found) : found_(std::move(found)) {}
  std::vector<FoundInstrument> find() override { return found_; }
  std::string searched() const override { return "VXI-11 broadcast on lo; mDNS not asked"; }

 private:
  std::vector<FoundInstrument> found_;
};

// What a stream received, read back from its temporary file.
std::string contentsOf(std::FILE* file) {
  // Writing left the position at the end of the file, and a stream must be repositioned before it
  // goes from writing to reading.
  std::rewind(file);
  std::string text;
  // c is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

// Finding something gives status 0 and uses only the output stream; finding nothing gives 1 and
// uses only the error stream. An instrument without an identity is listed with - as its driver.
TEST(InstrumentSearch, ListsWhatWasFoundOrSaysWhereItLookedAndTheExitStatusFollows) {
  const InstrumentDrivers drivers = genericDrivers();
  struct Case {
    std::vector<FoundInstrument> found;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{{"vxi11://192.0.2.10", "ACME,MON9,1,1", "VXI-11 broadcast"}},
       0,
       "vxi11://192.0.2.10  ACME,MON9,1,1  driver generic  (VXI-11 broadcast)\n",
       ""},
      // A node that gave no answer was still found.
      {{{"usbtmc:///dev/usbtmc0", "", "USBTMC; no answer within 2 s"}},
       0,
       "usbtmc:///dev/usbtmc0  no *IDN? answer  driver -  (USBTMC; no answer within 2 s)\n",
       ""},
      {{},
       1,
       "",
       "rv2150qz: no instruments found; searched: VXI-11 broadcast on lo; mDNS not asked\n"},
  };
  for (const Case& c : cases) {
    FakeDiscovery discovery(c.found);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out != nullptr && err != nullptr);
    EXPECT_EQ(printInstrumentListing(discovery, drivers, "rv2150qz", out, err), c.status);
    EXPECT_EQ(contentsOf(out), c.out);
    EXPECT_EQ(contentsOf(err), c.err);
    std::fclose(out);
    std::fclose(err);
  }
}

// An instrument on 127.0.0.1 that notes every line it hears.
struct ListeningInstrument {
  ListeningInstrument() {
    std::string problem;
    EXPECT_TRUE(server.start(
        0,
        [this](std::string_view line) -> std::optional<std::string> {
          // The server's thread appends here while the test reads through lines(), so both take
          // the lock.
          const std::lock_guard<std::mutex> lock(mutex);
          heard.emplace_back(line);
          if (line == "*IDN?") return "ACME,MON9,42,1.0";
          return std::nullopt;
        },
        problem))
        << problem;
  }
  std::vector<std::string> lines() {
    const std::lock_guard<std::mutex> lock(mutex);
    return heard;
  }
  std::mutex mutex;
  std::vector<std::string> heard;
  // Declared last and so destroyed first: its handler uses the mutex and the list above.
  ScpiServer server;
};

TEST(InstrumentSearch, AsksAnInstrumentOnlyStarIdnAndTellsWhyOneGaveNoAnswer) {
  SteadyClock clock;
  const InstrumentDrivers drivers = genericDrivers();
  ListeningInstrument instrument;
  const std::string address = "tcp://127.0.0.1:" + std::to_string(instrument.server.port());
  const FoundInstrument found = askIdentity(address, clock, drivers, 2s);
  EXPECT_EQ(found.address, address);
  EXPECT_EQ(found.idn, "ACME,MON9,42,1.0");
  EXPECT_EQ(found.note, "");
  // Stopping the server ends the conversation before the lines are compared, and leaves the same
  // address unanswered for the next question.
  instrument.server.stop();
  EXPECT_EQ(instrument.lines(), std::vector<std::string>{"*IDN?"});

  const FoundInstrument gone = askIdentity(address, clock, drivers, 2s);
  EXPECT_EQ(gone.idn, "");
  EXPECT_NE(gone.note, "");
  // An unknown scheme is told in the note like a lost connection, with an empty idn.
  const FoundInstrument unknown = askIdentity("vxi12://host", clock, drivers, 2s);
  EXPECT_EQ(unknown.idn, "");
  EXPECT_NE(unknown.note, "");
}

// The far end of a serial line: an instrument that answers *IDN? itself, or an adapter that takes
// "++" commands with one instrument behind it, at GPIB address 7. Each line that reached an
// instrument is kept.
class LineEnd {
 public:
  explicit LineEnd(bool adapter) : adapter_(adapter), thread_([this] { serve(); }) {}
  // The thread must be joined before the members it uses go away; destroying a std::thread that is
  // still joinable would end the program. The 20 ms poll limit lets serve() notice the flag soon.
  ~LineEnd() {
    stop_ = true;
    thread_.join();
  }
  const std::string& device() const { return pty_.slavePath(); }
  std::vector<std::string> heard() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  void serve() {
    std::string pending;
    while (!stop_) {
      pollfd p{pty_.master(), POLLIN, 0};
      char buffer[256];
      const ssize_t n = ::poll(&p, 1, 20) > 0 ? ::read(pty_.master(), buffer, sizeof buffer) : 0;
      if (n <= 0) {
        // While the other side is closed, read fails and poll returns at once, so without this
        // pause the loop would spin.
        if (n < 0) ::usleep(5000);  // no one has the line open between two questions
        continue;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      // One read may bring part of a line or several lines. Complete ones are answered in turn and
      // the rest waits in pending.
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        answer(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }
  // A direct instrument replies to *IDN? at once. An adapter only remembers the question in asked_
  // and replies at "++read eoi", and then only at address 7: "++addr 7", "*IDN?", "++read eoi"
  // gives the identity, while the same at address 6 gives silence. Lines starting with "++" are
  // meant for the adapter and are not recorded. Only the serving thread touches address_ and
  // asked_, so the lock is needed just for heard_.
  void answer(const std::string& line) {
    if (line.rfind("++addr ", 0) == 0) address_ = std::stoi(line.substr(7));
    if (line.rfind("++", 0) != 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      heard_.push_back(line);
      asked_ = line == "*IDN?";
    }
    if (!adapter_ && asked_) reply("ACME,SERIAL9,5,1.0\n");
    if (adapter_ && line == "++read eoi" && asked_ && address_ == 7) reply("ACME,GPIB7,6,1.0\n");
    if (line == "++read eoi" || !adapter_) asked_ = false;
  }
  void reply(const std::string& text) { (void)pty_.send(text); }

  test::PtyPair pty_;
  bool adapter_;
  int address_ = 0;
  bool asked_ = false;
  std::mutex mutex_;
  std::vector<std::string> heard_;
  std::atomic<bool> stop_{false};
  // Must stay the last member: members are initialised in order of declaration, and serve() uses
  // the others as soon as the thread starts.
  std::thread thread_;
};

TEST(InstrumentSearch, AsksEachSerialLineAndThenEachGpibAddressBehindAnAdapterOnlyStarIdn) {
  SteadyClock clock;
  const InstrumentDrivers drivers = genericDrivers();
  LineEnd instrument(false);
  LineEnd adapter(true);
  const std::vector<FoundInstrument> found =
      askSerialLines({instrument.device(), adapter.device()}, clock, drivers);
  // The adapter gives no entry for the line itself, since it stays silent until it is told to
  // read; only the instrument behind it is listed.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address, "serial://" + instrument.device());
  EXPECT_EQ(found[0].idn, "ACME,SERIAL9,5,1.0");
  EXPECT_EQ(found[0].note, "serial line");
  EXPECT_EQ(found[1].address, "gpib://" + adapter.device() + "?addr=7");
  EXPECT_EQ(found[1].idn, "ACME,GPIB7,6,1.0");
  EXPECT_EQ(found[1].note, "GPIB adapter");
  EXPECT_EQ(instrument.heard(), std::vector<std::string>{"*IDN?"});
  // Once on the line itself, then once at each of the thirty addresses.
  EXPECT_EQ(adapter.heard(), std::vector<std::string>(31, "*IDN?"));
}

// The port is left out where it is the protocol's usual one, so hislip on 4880 gives a bare host
// and 4881 is appended. A raw SCPI socket keeps its port even at 5025. Web services and an empty
// host give an empty address.
TEST(InstrumentSearch, MdnsServicesOfInstrumentsGiveTheirAddressAndOthersNone) {
  struct Case {
    const char* type;
    int port;
    const char* address;
  } cases[] = {
      {"vxi-11", 111, "vxi11://192.0.2.5"},
      {"_vxi-11._tcp", 111, "vxi11://192.0.2.5"},
      {"hislip", 4880, "hislip://192.0.2.5"},
      {"hislip", 4881, "hislip://192.0.2.5:4881"},
      {"scpi-raw", 5025, "tcp://192.0.2.5:5025"},
      {"lxi", 80, ""},
      {"http", 80, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mdnsServiceAddress(c.type, "192.0.2.5", c.port), c.address) << c.type;
  }
  EXPECT_EQ(mdnsServiceAddress("vxi-11", "", 111), "");
}

TEST(InstrumentSearch, UsbTmcNodesInNumberOrderWithTheUsbDevicesNames) {
  test::TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const fs::path dev = temp.path / "dev";
  const fs::path usb = temp.path / "devices/usb1/1-2";
  fs::create_directories(dev);
  fs::create_directories(usb / "1-2:1.0");
  std::ofstream(usb / "manufacturer") << "ACME\n";
  std::ofstream(usb / "product") << "Monitor 9\n";
  // As text usbtmc10 would sort before usbtmc2, so the order expected below proves that numbers
  // are compared. The other two names are not numbered usbtmc nodes and must be skipped.
  for (const char* name : {"usbtmc10", "usbtmc2", "usbtmcx", "ttyUSB0"}) std::ofstream(dev / name);
  fs::create_directories(temp.path / "class/usbtmc2");
  // The link leads to the interface folder 1-2:1.0, while manufacturer and product lie one level
  // up in 1-2, so the lookup has to climb to the parent. usbtmc10 gets no class entry and is still
  // listed, with an empty name.
  fs::create_directory_symlink(usb / "1-2:1.0", temp.path / "class/usbtmc2/device");

  const std::vector<UsbTmcNode> nodes = usbTmcNodes(dev.string(), (temp.path / "class").string());
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].device, (dev / "usbtmc2").string());
  EXPECT_EQ(nodes[0].name, "ACME Monitor 9");
  EXPECT_EQ(nodes[1].device, (dev / "usbtmc10").string());
  EXPECT_EQ(nodes[1].name, "");
  EXPECT_TRUE(usbTmcNodes((temp.path / "none").string(), "").empty());
}

}  // namespace
}  // namespace rv
