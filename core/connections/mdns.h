// Signal K servers announced by multicast DNS service discovery: the browse that runs while a
// search for data sources does, the record made of each resolved service, and which of them
// the connection list does not already name.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "connections/status.h"

namespace navorin::connections {

inline constexpr const char* kSignalkTypes[] = {"_signalk-ws._tcp.local.", "_signalk-wss._tcp.local."};

// One IPv4 address of this device with its netmask, both in host byte order.
struct Ipv4Interface {
  std::uint32_t address = 0, netmask = 0;
};
// The device's IPv4 addresses that are not 127.x.x.x; none when the list can't be read.
std::vector<Ipv4Interface> system_ipv4_interfaces();
std::string dotted(std::uint32_t address);

struct SignalkService {
  std::string full_name, name, host;
  std::vector<std::string> addresses;  // names a configured connection may use for it
  std::uint16_t port = 0;
  bool operator==(const SignalkService&) const = default;
};

// A network that announces without end costs no more than this.
inline constexpr std::size_t kMostMdnsServers = 64;

struct MdnsState {
  std::vector<SignalkService> servers;
  std::optional<MonoTime> deadline;
  std::uint64_t generation = 0;
};

// What a browser reports.
struct ResolvedService {
  std::string full_name, host_name;
  std::vector<std::uint32_t> addresses;  // IPv4, host byte order
  std::uint16_t port = 0;
  std::map<std::string, std::string> txt;
};
struct RemovedService {
  std::string type, full_name;
};
struct OtherEvent {};
struct BrowseTimeout {};
struct BrowseClosed {};
using BrowseEvent = std::variant<ResolvedService, RemovedService, OtherEvent, BrowseTimeout, BrowseClosed>;

class BrowseReceiver {
 public:
  virtual ~BrowseReceiver() = default;
  virtual BrowseEvent receive(std::chrono::milliseconds limit) = 0;
};
class MdnsBrowser {
 public:
  virtual ~MdnsBrowser() = default;
  // Nothing when that type can't be browsed.
  virtual std::unique_ptr<BrowseReceiver> browse(const std::string& type) = 0;
  virtual void stop_browse(const std::string& type) = 0;
  virtual void shutdown() = 0;
};
using BrowserFactory = std::function<std::unique_ptr<MdnsBrowser>()>;
// Our own querier on UDP port 5353 (or an ephemeral port when that is taken); nothing when no
// socket can be had.
std::unique_ptr<MdnsBrowser> system_mdns_browser();

// Nothing when the service has no usable IPv4 address.
std::optional<SignalkService> service_record(const ResolvedService& service, const std::vector<Ipv4Interface>& interfaces);
// The records no Signal K entry of the list (on or off) names, in their order.
std::vector<SignalkService> unconfigured_signalk_servers(const std::vector<SignalkService>& servers,
                                                         const nlohmann::json& effective_list);
// The same, given the list's Signal K (host in lower case, port) pairs.
std::vector<SignalkService> unconfigured_signalk_servers(
    const std::vector<SignalkService>& servers, const std::vector<std::pair<std::string, std::uint16_t>>& configured);

// How the browse reaches the core. `trusted` is called with the lock held.
struct MdnsHost {
  std::shared_ptr<void> keep;
  std::mutex* mutex = nullptr;
  MdnsState* state = nullptr;
  std::function<bool()> trusted;
  std::function<MonoTime()> mono_now;
  BrowserFactory browser;
  std::function<std::vector<Ipv4Interface>()> interfaces;
  std::function<void(std::function<void()>)> submit;  // runs a blocking job
};
// Starts a browse of `duration`, or only moves the deadline of the one running.
void start_mdns_search(const MdnsHost& host, std::chrono::seconds duration);
// The browse itself; blocking.
void discover_signalk_servers(const MdnsHost& host, std::uint64_t generation);

}  // namespace navorin::connections
