#include "platform/instrument/Vxi11Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "platform/instrument/LoopbackListener.h"
#include "vxi11.h"

namespace rv {
namespace {

// The error codes and flags of the core channel that this device uses.
constexpr Device_ErrorCode noError = 0;
constexpr Device_ErrorCode notAccessible = 3;
constexpr Device_ErrorCode invalidLink = 4;
constexpr Device_ErrorCode outOfResources = 9;
constexpr Device_ErrorCode ioTimeout = 15;
constexpr Device_Flags endFlag = 8;
constexpr long reasonRequestCount = 1;
constexpr long reasonEnd = 4;

constexpr std::size_t linkLimit = 8;
constexpr std::size_t messageLimit = 64 * 1024;  // larger writes are refused in part
constexpr unsigned long readWaitLimitMs = 10'000;

// What one client link holds: the part of a line written so far, and the replies not yet read.
struct Link {
  std::string input;
  std::string output;
};

// The served device. The RPC dispatcher takes no context, so it reaches the one device of the
// process through this pointer, set while the server runs and used only on the server's thread.
struct Device {
  ScpiServer::Answer answer;
  int wake = -1;
  std::map<Device_Link, Link> links;
  Device_Link nextLink = 1;
};
Device* served = nullptr;

void answerLines(Link& link, bool messageEnds) {
  for (std::size_t end; (end = link.input.find('\n')) != std::string::npos;) {
    const std::string line = link.input.substr(0, end);
    link.input.erase(0, end + 1);
    if (const auto reply = served->answer(line)) link.output += *reply + "\n";
  }
  if (messageEnds && !link.input.empty()) {
    const std::string line = std::move(link.input);
    link.input.clear();
    if (const auto reply = served->answer(line)) link.output += *reply + "\n";
  }
}

Create_LinkResp createLink(const Create_LinkParms& params) {
  Create_LinkResp result{};
  if (params.device == nullptr || ::strcasecmp(params.device, Vxi11Server::deviceName) != 0) {
    result.error = notAccessible;
  } else if (served->links.size() >= linkLimit) {
    result.error = outOfResources;
  } else {
    result.lid = served->nextLink++;
    served->links[result.lid] = Link{};
    result.maxRecvSize = messageLimit;
  }
  return result;
}

Device_WriteResp deviceWrite(const Device_WriteParms& params) {
  Device_WriteResp result{};
  const auto found = served->links.find(params.lid);
  if (found == served->links.end()) {
    result.error = invalidLink;
    return result;
  }
  Link& link = found->second;
  const std::size_t size = std::min<std::size_t>(params.data.data_len, messageLimit);
  link.input.append(params.data.data_val, size);
  answerLines(link, (params.flags & endFlag) != 0);
  if (link.input.size() > messageLimit) link.input.clear();
  result.size = size;
  return result;
}

// Waits like an instrument with nothing to say: the client's I/O time-out, then a time-out error.
// Nothing can come meanwhile, since the replies are made as the lines are written.
void waitOut(unsigned long ms) {
  pollfd p{served->wake, POLLIN, 0};
  (void)::poll(&p, 1, static_cast<int>(std::min(ms, readWaitLimitMs)));
}

Device_ReadResp deviceRead(const Device_ReadParms& params, std::string& data) {
  Device_ReadResp result{};
  const auto found = served->links.find(params.lid);
  if (found == served->links.end()) {
    result.error = invalidLink;
    return result;
  }
  std::string& output = found->second.output;
  if (output.empty()) waitOut(params.io_timeout);
  if (output.empty()) {
    result.error = ioTimeout;
    return result;
  }
  // One reply a read: up to its line end, or as much of it as the client asked for.
  const std::size_t lineEnd = output.find('\n') + 1;
  const std::size_t size = std::min<std::size_t>(lineEnd, std::max(params.requestSize, 1UL));
  data = output.substr(0, size);
  output.erase(0, size);
  result.reason = size == lineEnd ? reasonEnd : reasonRequestCount;
  result.data.data_len = static_cast<u_int>(data.size());
  result.data.data_val = data.data();
  return result;
}

Device_Error deviceClear(const Device_GenericParms& params) {
  const auto found = served->links.find(params.lid);
  if (found == served->links.end()) return {invalidLink};
  found->second = Link{};
  return {noError};
}

Device_Error destroyLink(Device_Link link) {
  return {served->links.erase(link) == 1 ? noError : invalidLink};
}

// Decodes the arguments of one call, makes its result and sends it back.
template <typename Params, typename Make>
void reply(SVCXPRT* transport, xdrproc_t in, xdrproc_t out, Make make) {
  Params params{};
  if (!svc_getargs(transport, in, reinterpret_cast<caddr_t>(&params))) {
    svcerr_decode(transport);
    return;
  }
  auto result = make(params);
  (void)svc_sendreply(transport, out, reinterpret_cast<caddr_t>(&result));
  (void)svc_freeargs(transport, in, reinterpret_cast<caddr_t>(&params));
}

extern "C" void dispatch(svc_req* request, SVCXPRT* transport) {
  // The XDR routines go through a plain function pointer, as the RPC runtime declares them apart.
  const auto xdr = [](auto routine) {
    return reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(routine));
  };
  switch (request->rq_proc) {
    case NULLPROC:
      (void)svc_sendreply(transport, xdr(xdr_void), nullptr);
      return;
    case create_link:
      reply<Create_LinkParms>(transport, xdr(xdr_Create_LinkParms), xdr(xdr_Create_LinkResp),
                              createLink);
      return;
    case device_write:
      reply<Device_WriteParms>(transport, xdr(xdr_Device_WriteParms), xdr(xdr_Device_WriteResp),
                               deviceWrite);
      return;
    case device_read: {
      std::string data;
      reply<Device_ReadParms>(
          transport, xdr(xdr_Device_ReadParms), xdr(xdr_Device_ReadResp),
          [&data](const Device_ReadParms& params) { return deviceRead(params, data); });
      return;
    }
    case device_clear:
      reply<Device_GenericParms>(transport, xdr(xdr_Device_GenericParms), xdr(xdr_Device_Error),
                                 deviceClear);
      return;
    case destroy_link:
      reply<Device_Link>(transport, xdr(xdr_Device_Link), xdr(xdr_Device_Error), destroyLink);
      return;
    default:
      svcerr_noproc(transport);
  }
}

// True when a VXI-11 instrument is registered on this machine's portmapper and answers there.
bool anotherIsServing() {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const u_short port = ::pmap_getport(&local, DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP);
  if (port == 0) return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  local.sin_port = htons(port);
  const bool answers =
      fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  if (fd >= 0) ::close(fd);
  return answers;
}

Device device;

}  // namespace

bool Vxi11Server::start(int port, ScpiServer::Answer answer, std::string& problem) {
  if (anotherIsServing()) {
    problem = "another VXI-11 instrument is registered with this machine's portmapper";
    return false;
  }
  if (served != nullptr) {
    problem = "this program serves one VXI-11 instrument already";
    return false;
  }
  listener_ = listenOnLoopback(port, port_, problem);
  if (listener_ < 0) return false;
  if (!serving_.openWake(problem)) {
    stop();
    return false;
  }
  SVCXPRT* transport = ::svctcp_create(listener_, 0, 0);
  if (transport == nullptr) {
    problem = "the RPC service cannot be set up";
    stop();
    return false;
  }
  transport_ = transport;
  (void)::pmap_unset(DEVICE_CORE, DEVICE_CORE_VERSION);  // a registration left by a dead server
  if (!::svc_register(transport, DEVICE_CORE, DEVICE_CORE_VERSION, dispatch, IPPROTO_TCP)) {
    problem = "no portmapper runs on this machine: start rpcbind (Debian package rpcbind)";
    stop();
    return false;
  }
  device = Device{std::move(answer), serving_.wakeFd(), {}, 1};
  served = &device;
  serving_.run([this] { serve(); });
  return true;
}

void Vxi11Server::stop() {
  serving_.stop();
  if (transport_ != nullptr) {
    // The clients' connections are shut, not closed: they see the instrument gone, and the RPC
    // runtime, which owns them, finds them ended when it next looks.
    for (int i = 0; i < svc_max_pollfd; ++i) {
      if (svc_pollfd[i].fd >= 0 && svc_pollfd[i].fd != listener_)
        (void)::shutdown(svc_pollfd[i].fd, SHUT_RDWR);
    }
    ::svc_unregister(DEVICE_CORE, DEVICE_CORE_VERSION);
    // Destroying the service closes the listener it was made on.
    svc_destroy(static_cast<SVCXPRT*>(transport_));
    transport_ = nullptr;
    listener_ = -1;
  }
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  if (served == &device) served = nullptr;
  port_ = 0;
}

void Vxi11Server::serve() {
  for (;;) {
    // The RPC runtime's descriptors (the listener and every connection), then the wake pipe.
    std::vector<pollfd> watched(svc_pollfd, svc_pollfd + svc_max_pollfd);
    watched.push_back({serving_.wakeFd(), POLLIN, 0});
    const int ready = ::poll(watched.data(), watched.size(), -1);
    if (ready < 0 && errno != EINTR) break;
    if (watched.back().revents != 0) break;
    if (ready > 0) ::svc_getreq_poll(watched.data(), ready);
  }
}

}  // namespace rv
