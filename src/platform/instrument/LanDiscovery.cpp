#include "platform/instrument/LanDiscovery.h"

#include <lxi.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace rv {

namespace {

// liblxi reports finds through plain callbacks with no context of their own: the search under
// way is this one, and one search runs at a time.
std::mutex searchMutex;
LanSearch* current = nullptr;

std::string trimmed(const char* text) {
  std::string value = text != nullptr ? text : "";
  const auto end = value.find_last_not_of(" \t\r\n");
  value.erase(end == std::string::npos ? 0 : end + 1);
  return value;
}

void onBroadcast(const char* /*address*/, const char* interface) {
  current->interfaces.push_back(trimmed(interface));
}

void onDevice(const char* address, const char* id) {
  current->found.push_back({"vxi11://" + trimmed(address), trimmed(id), "VXI-11 broadcast"});
}

void onService(const char* address, const char* id, const char* service, int port) {
  const std::string url = mdnsServiceAddress(trimmed(service), trimmed(address), port);
  if (url.empty()) return;
  current->found.push_back({url, "", "mDNS " + trimmed(service) + " \"" + trimmed(id) + "\""});
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::string mdnsServiceAddress(const std::string& type, const std::string& host, int port) {
  if (host.empty()) return {};
  if (contains(type, "vxi-11")) return "vxi11://" + host;
  if (contains(type, "hislip"))
    return "hislip://" + host + (port > 0 && port != 4880 ? ":" + std::to_string(port) : "");
  if (contains(type, "scpi-raw") && port > 0) return "tcp://" + host + ":" + std::to_string(port);
  return {};
}

LanSearch searchLan(std::chrono::milliseconds timeout, const std::string& mdnsSocket) {
  const std::lock_guard<std::mutex> lock(searchMutex);
  LanSearch search;
  current = &search;
  lxi_info_t info{};
  info.broadcast = onBroadcast;
  info.device = onDevice;
  info.service = onService;
  const int ms = static_cast<int>(timeout.count());
  (void)lxi_init();
  (void)lxi_discover(&info, ms, DISCOVER_VXI11);
  // Without the daemon liblxi only complains on standard error; it is told once in our words.
  std::error_code error;
  search.mdnsAsked = std::filesystem::exists(mdnsSocket, error);
  if (search.mdnsAsked) (void)lxi_discover(&info, ms, DISCOVER_MDNS);
  current = nullptr;
  return search;
}

}  // namespace rv
