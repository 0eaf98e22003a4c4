// The search for data sources on the boat's network: for 15 s it browses mDNS for Signal K
// servers, asks this device for one on the usual ports, listens for NMEA broadcasts and knocks
// on the usual NMEA TCP ports of the likely gateways. What it finds, less what the connection
// list already holds, is the state's "find".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connections/find.h"
#include "connections/mdns.h"

namespace navorin::connections {

struct NmeaFound {
  std::string host;
  std::vector<std::string> data;
  std::uint16_t port = 0;
  bool nmea2000 = false;
};

struct FindState {
  std::optional<MonoTime> deadline;
  std::uint64_t generation = 0;
  bool looked = false;
  std::vector<NmeaFound> found;
  std::vector<std::uint16_t> local_signalk_ports;
  std::optional<std::string> computer;  // this device's host name, read when a search starts
};

// How the search reaches the core; every pointer is behind link.mutex.
struct FindHost {
  LinkHost link;
  FindState* find = nullptr;
  LookState* look = nullptr;
  MdnsHost mdns;
  std::function<std::vector<Ipv4Interface>()> interfaces;
  std::function<std::optional<std::string>()> computer;  // blocking is fine: read before the lock
  std::vector<std::uint16_t> nmea_ports{10110, 2000, 1456, 1457};
  std::vector<std::uint16_t> signalk_ports{3000, 3443};
  std::uint16_t tls_signalk_port = 3443;
  std::chrono::milliseconds length{15000};
};

void start_connections_find(const FindHost& host);
// With the lock held: ends the search, the mDNS browse and the network look; what was found stays.
void stop_connections_find(FindState& find, MdnsState& mdns, LookState& look);
// The "find" section as JSON text, with the lock held.
std::string find_view_json(const FindState& find, const MdnsState& mdns, const LookState& look,
                           const nlohmann::json& effective_list, MonoTime now);

// The hosts worth knocking on: "localhost", then the first host of each private network of
// this device (prefix 16 to 30), in the order of the interfaces.
std::vector<std::string> candidate_hosts(const std::vector<Ipv4Interface>& interfaces);
using HostPort = std::pair<std::string, std::uint16_t>;
std::vector<HostPort> configured_tcp_pairs(const nlohmann::json& effective_list);
bool is_configured_pair(const HostPort& pair, const std::vector<HostPort>& configured);

struct ProbeLimits {
  std::chrono::milliseconds connect{2000}, listen{5000}, after_data{1000};
  std::size_t sample = 65536;
};
// What an NMEA source at host:port sends, if it sends NMEA at all.
awaitable<std::optional<Classified>> probe_nmea_port(std::string host, std::uint16_t port, ProbeLimits limits = {});

}  // namespace navorin::connections
