#include "platform/instrument/Vxi11Transport.h"

#include <fcntl.h>
#include <lxi.h>
#include <pthread.h>
#include <rpc/rpc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/instrument/DescriptorLine.h"
#include "platform/instrument/TcpTransport.h"
#include "vxi11.h"

namespace rv {
namespace {

constexpr int portmapperPort = 111;
constexpr std::size_t replyLimit = 64 * 1024;
// liblxi takes a time-out in whole milliseconds and refuses none; a deadline that has passed
// still lets the instrument hand over a reply it has ready.
constexpr int shortestWaitMs = 1;

int msLeft(Instant deadline, Instant now) {
  return std::max(waitMilliseconds(deadline, now), shortestWaitMs);
}

// What a call into liblxi or the RPC runtime runs under. liblxi writes its own "Error: ..."
// lines to the standard error, which would land on the program's screen: this program says what
// failed itself, once. And the RPC runtime writes to a link the instrument has dropped without
// guarding against SIGPIPE, which would end the program: the signal is held during the call and
// taken away after it, so a lost link is only a failed call.
class LibraryCall {
 public:
  LibraryCall() : savedError_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedError_ >= 0 && null >= 0) (void)::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    pipeWasPending_ = sigismember(&pending, SIGPIPE) == 1;
    (void)::pthread_sigmask(SIG_BLOCK, &pipe, &savedMask_);
  }
  ~LibraryCall() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec none{0, 0};
    if (!pipeWasPending_) {
      while (::sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
      }
    }
    (void)::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    if (savedError_ < 0) return;
    (void)::dup2(savedError_, STDERR_FILENO);
    ::close(savedError_);
  }
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;

 private:
  int savedError_;
  sigset_t savedMask_{};
  bool pipeWasPending_ = false;
};

timeval timeLeft(Instant deadline, Instant now) {
  const int ms = msLeft(deadline, now);
  return {ms / 1000, (ms % 1000) * 1000};
}

// Whether `host` has VXI-11 device `device`, asked with a link made and dropped at once: liblxi
// takes any answer to create_link for a link, even the instrument's refusal. Empty when it has.
std::string deviceProblem(const std::string& host, const std::string& device, Instant deadline,
                          Clock& clock) {
  const LibraryCall call;
  const timeval wait = timeLeft(deadline, clock.now());
  CLIENT* client =
      ::clnt_create_timed(host.c_str(), DEVICE_CORE, DEVICE_CORE_VERSION, "tcp", &wait);
  if (client == nullptr) return "no VXI-11 instrument is registered with the portmapper of " + host;
  Create_LinkParms params{};
  params.device = const_cast<char*>(device.c_str());
  Create_LinkResp answer{};
  const auto xdr = [](auto routine) {
    return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(routine));
  };
  const clnt_stat status =
      clnt_call(client, create_link, xdr(xdr_Create_LinkParms), reinterpret_cast<caddr_t>(&params),
                xdr(xdr_Create_LinkResp), reinterpret_cast<caddr_t>(&answer),
                timeLeft(deadline, clock.now()));
  std::string problem;
  if (status != RPC_SUCCESS) {
    problem =
        std::string("VXI-11 instrument at ") + host + " does not answer: " + ::clnt_sperrno(status);
  } else if (answer.error != 0) {
    problem = "no VXI-11 device " + device + " on " + host + " (error " +
              std::to_string(answer.error) + ")";
  } else {
    Device_Link link = answer.lid;
    Device_Error dropped{};
    (void)clnt_call(client, destroy_link, xdr(xdr_Device_Link), reinterpret_cast<caddr_t>(&link),
                    xdr(xdr_Device_Error), reinterpret_cast<caddr_t>(&dropped),
                    timeLeft(deadline, clock.now()));
  }
  clnt_destroy(client);
  return problem;
}

// liblxi waits for its link in whole seconds: a time-out under 1000 ms gives the link no time at
// all, and it fails whenever its own thread is not quicker than the wait (seen on a reconnection
// with 500 ms left). The instrument has already answered create_link by then, so the link is
// given the deadline's time rounded up to a second.
int connectWait(Instant deadline, Instant now) {
  const int ms = msLeft(deadline, now);
  return (ms + 999) / 1000 * 1000;
}

void startLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { (void)lxi_init(); });
}

}  // namespace

// Under the leak checker of the sanitizer builds: the RPC runtime keeps a few bytes of each
// portmapper look-up and registration, and liblxi a few of each link and of a LAN search, for
// good (one list for the whole program: the checker takes one). They are theirs
// and small; the program's own leaks are still reported.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RV_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RV_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtirpc.so\nleak:liblxi.so\n";
}
#endif

Vxi11Transport::Vxi11Transport(std::string host, std::string device, Clock& clock)
    : host_(std::move(host)), device_(std::move(device)), clock_(clock) {}

TransportStatus Vxi11Transport::connect(Instant deadline) {
  disconnect();
  startLibrary();
  // liblxi says only that a link failed; the portmapper's port tells the reasons apart first.
  TcpTransport portmapper(host_, portmapperPort, clock_);
  const TransportStatus reached = portmapper.connect(deadline);
  portmapper.disconnect();
  if (reached != TransportStatus::ok) {
    error_ =
        reached == TransportStatus::failed && portmapper.lastError().rfind("unknown host", 0) == 0
            ? portmapper.lastError()
            : "no portmapper on " + host_ + " (port 111: " + portmapper.lastError() + ")";
    return reached;
  }
  error_ = deviceProblem(host_, device_, deadline, clock_);
  if (!error_.empty()) return TransportStatus::failed;
  const LibraryCall call;
  link_ =
      lxi_connect(host_.c_str(), 0, device_.c_str(), connectWait(deadline, clock_.now()), VXI11);
  if (link_ < 0) {
    error_ = "no VXI-11 device " + device_ + " on " + host_;
    return TransportStatus::failed;
  }
  return TransportStatus::ok;
}

void Vxi11Transport::disconnect() {
  const LibraryCall call;
  if (link_ >= 0) (void)lxi_disconnect(link_);
  link_ = -1;
  buffer_.clear();
}

TransportStatus Vxi11Transport::failed(const char* what, Instant deadline) {
  if (clock_.now() >= deadline) {
    error_ = std::string("no ") + what + " within the time allowed";
    return TransportStatus::timedOut;
  }
  error_ = "VXI-11 link to " + host_ + " lost";
  disconnect();
  return TransportStatus::closed;
}

TransportStatus Vxi11Transport::sendLine(std::string_view line, Instant deadline) {
  if (link_ < 0) return TransportStatus::closed;
  const std::string message = std::string(line) + "\n";
  const LibraryCall call;
  const int sent = lxi_send(link_, message.data(), static_cast<int>(message.size()),
                            msLeft(deadline, clock_.now()));
  if (sent == static_cast<int>(message.size())) return TransportStatus::ok;
  return failed("write", deadline);
}

TransportStatus Vxi11Transport::readLine(std::string& line, Instant deadline) {
  if (link_ < 0) return TransportStatus::closed;
  while (buffer_.find('\n') == std::string::npos) {
    std::vector<char> chunk(replyLimit);
    const LibraryCall call;
    const int got = lxi_receive(link_, chunk.data(), static_cast<int>(chunk.size()),
                                msLeft(deadline, clock_.now()));
    if (got < 0) return failed("answer", deadline);
    buffer_.append(chunk.data(), static_cast<std::size_t>(got));
    // A message ends where the instrument says; one without a line end is a whole reply too.
    if (buffer_.find('\n') == std::string::npos) buffer_ += '\n';
  }
  const std::size_t end = buffer_.find('\n');
  line = buffer_.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  buffer_.erase(0, end + 1);
  return TransportStatus::ok;
}

}  // namespace rv
