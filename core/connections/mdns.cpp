/*
 * Looks for Signal K servers on the local network by multicast DNS and keeps those found in a
 * state shared under a mutex. start_mdns_search opens or extends a time window and hands
 * discover_signalk_servers to the host's submit; that loop turns each resolved service into a
 * record and updates the shared list. A generation number ties a loop to its window, so a loop
 * left over from an earlier search can't write into a newer list. unconfigured_signalk_servers
 * then drops the servers that the connection list already names.
 */
#include "connections/mdns.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>

#include "base/base.h"
#include "connections/links.h"
#include "connections/trust.h"

namespace navorin::connections {

namespace {

bool iequal(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

std::string without_trailing_dots(std::string s) {
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// "192-168-1-30": how some systems name a host they know only by its address.
bool looks_like_dashed_address(std::string_view label) {
  // Three dashes mean exactly four parts, which the loop relies on.
  if (std::count(label.begin(), label.end(), '-') != 3) return false;
  for (int i = 0; i < 4; ++i) {
    auto dash = label.find('-');
    auto part = label.substr(0, dash);
    label = dash == std::string_view::npos ? std::string_view() : label.substr(dash + 1);
    // One leading plus sign is let through; a part of only a plus sign is then empty and fails.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return false;
    unsigned value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      // Capped at 1000 so that a long run of digits can't overflow and wrap back into 0 to 255.
      value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 1000u);
    }
    if (value > 255) return false;
  }
  return true;
}

// The first n characters of UTF-8 text (a character is never cut).
std::string first_characters(const std::string& s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    // Takes the lead byte, then the continuation bytes (10xxxxxx) that belong to it, so the cut
    // falls between characters.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return s.substr(0, i);
}

// Reads the shared state, so the caller must hold the mutex. A search stops being current when a
// newer one starts, its time runs out, or the network no longer passes the check.
bool current(const MdnsHost& h, std::uint64_t generation) {
  auto& st = *h.state;
  return st.generation == generation && st.deadline && h.mono_now() < *st.deadline && h.trusted();
}

}  // namespace

std::string dotted(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) + "." +
         std::to_string(a & 255);
}

std::vector<Ipv4Interface> system_ipv4_interfaces() {
  std::vector<Ipv4Interface> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (auto* i = list; i; i = i->ifa_next) {
    // The system may list an interface without an address, so the pointer is tested before the
    // family is read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    Ipv4Interface v;
    // Turned into host byte order, which the mask comparisons and dotted rely on.
    v.address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    if (i->ifa_netmask) v.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
    if ((v.address >> 24) != 127) out.push_back(v);
  }
  ::freeifaddrs(list);
  return out;
}

std::optional<SignalkService> service_record(const ResolvedService& s, const std::vector<Ipv4Interface>& interfaces) {
  auto addresses = s.addresses;
  // Sorting makes the chosen host independent of the order in which the addresses were announced.
  std::sort(addresses.begin(), addresses.end());
  std::optional<std::string> host;
  for (auto a : addresses) {
    // First choice: if any address is this device's own, the server is reached as "localhost",
    // which plan_links lets run on any network.
    bool own = (a >> 24) == 127;
    for (auto& i : interfaces) own = own || i.address == a;
    if (own) host = "localhost";
  }
  for (auto a : addresses) {
    if (host) break;
    for (auto& i : interfaces)
      if (i.netmask != 0 && (a & i.netmask) == (i.address & i.netmask)) {
        host = dotted(a);
        break;
      }
  }
  for (auto a : addresses) {
    if (host) break;
    if ((a & 0xFFFF0000u) != 0xA9FE0000u) host = dotted(a);
  }
  if (!host) return std::nullopt;

  SignalkService r;
  r.full_name = s.full_name;
  r.host = *host;
  r.port = s.port;
  std::string label = without_trailing_dots(s.host_name);
  // "boat.local." becomes "boat"; the loop also removes a repeated ending.
  while (label.size() >= 6 && label.compare(label.size() - 6, 6, ".local") == 0)
    label = without_trailing_dots(label.substr(0, label.size() - 6));
  // A host name that merely spells out an address tells the user nothing, so the "vname" text
  // record is used instead, if there is one.
  if (!label.empty() && !looks_like_dashed_address(label)) {
    r.name = first_characters(label, 40);
  } else if (auto it = s.txt.find("vname"); it != s.txt.end()) {
    r.name = std::string(trim_white_space(it->second));
  }
  // Collects the forms under which a configured connection may name this server: every address,
  // the host name with and without ".local", and the chosen host.
  for (auto a : addresses) r.addresses.push_back(dotted(a));
  r.addresses.push_back(ascii_lower(label));
  r.addresses.push_back(ascii_lower(without_trailing_dots(s.host_name)));
  r.addresses.push_back(r.host);
  return r;
}

std::vector<SignalkService> unconfigured_signalk_servers(const std::vector<SignalkService>& servers,
                                                         const nlohmann::json& list) {
  std::vector<std::pair<std::string, std::uint16_t>> configured;
  for (auto& e : list) {
    auto p = parse_connection(e);
    // Entries that are turned off count as configured too, so their servers aren't offered again.
    if (auto* s = std::get_if<SignalKServer>(&p)) configured.emplace_back(ascii_lower(s->host), s->port);
  }
  return unconfigured_signalk_servers(servers, configured);
}

std::vector<SignalkService> unconfigured_signalk_servers(
    const std::vector<SignalkService>& servers, const std::vector<std::pair<std::string, std::uint16_t>>& configured) {
  std::vector<SignalkService> out;
  for (auto& r : servers) {
    bool named = false;
    for (auto& [host, port] : configured) {
      // The port must match as well, so a second server on the same machine is still offered.
      if (port != r.port) continue;
      for (auto& a : r.addresses) named = named || iequal(a, host);
      named = named || (r.host == "localhost" && is_loopback_host(host));
    }
    if (!named) out.push_back(r);
  }
  return out;
}

void start_mdns_search(const MdnsHost& h, std::chrono::seconds duration) {
  std::uint64_t generation = 0;
  {
    std::lock_guard l(*h.mutex);
    if (!h.trusted()) return;
    auto& st = *h.state;
    const auto now = h.mono_now();
    // While a search is running, a new request only moves the deadline; the loop reads it again on
    // each round and goes on. Otherwise the old results are cleared and a new generation begins.
    const bool running = st.deadline && now < *st.deadline;
    st.deadline = now + duration;
    if (running) return;
    st.servers.clear();
    generation = ++st.generation;
  }
  // Called with the mutex released, because the search locks it itself. The lambda holds its own
  // copy of h, so it doesn't depend on the caller's.
  h.submit([h, generation] { discover_signalk_servers(h, generation); });
}

void discover_signalk_servers(const MdnsHost& h, std::uint64_t generation) {
  auto browser = h.browser ? h.browser() : nullptr;
  if (!browser) return;
  std::vector<std::unique_ptr<BrowseReceiver>> receivers;
  for (const char* type : kSignalkTypes)
    if (auto r = browser->browse(type)) receivers.push_back(std::move(r));
  if (!receivers.empty()) {
    const auto interfaces = h.interfaces ? h.interfaces() : std::vector<Ipv4Interface>{};
    bool open = true;
    while (open) {
      {
        // Held just for the check and not while waiting in receive, so others can get at the state
        // in the meantime.
        std::lock_guard l(*h.mutex);
        if (!current(h, generation)) break;
      }
      for (auto& r : receivers) {
        // Each receiver is given a wait of 500 ms, so the end of the window is noticed only after
        // the round in progress. One closed receiver ends the whole search.
        auto event = r->receive(std::chrono::milliseconds(500));
        if (std::holds_alternative<BrowseClosed>(event)) {
          open = false;
          break;
        }
        if (auto* s = std::get_if<ResolvedService>(&event)) {
          auto record = service_record(*s, interfaces);
          if (!record) continue;
          std::lock_guard l(*h.mutex);
          // Checked again because the window may have ended, or a new search cleared the list,
          // during the wait.
          if (!current(h, generation)) continue;
          auto& list = h.state->servers;
          // A service may be resolved more than once; the newer record replaces the older one
          // under the same full name. Removing first also frees its place when the list is full.
          std::erase_if(list, [&](const SignalkService& x) { return x.full_name == record->full_name; });
          if (list.size() < kMostMdnsServers) list.push_back(std::move(*record));
        } else if (auto* gone = std::get_if<RemovedService>(&event)) {
          std::lock_guard l(*h.mutex);
          if (!current(h, generation)) continue;
          std::erase_if(h.state->servers, [&](const SignalkService& x) { return x.full_name == gone->full_name; });
        }
      }
    }
  }
  // Reached on every way out of the loop, and also when no browse could be started, so a browser
  // once obtained is always shut down.
  for (const char* type : kSignalkTypes) browser->stop_browse(type);
  browser->shutdown();
}

}  // namespace navorin::connections
