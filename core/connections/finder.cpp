/*
 * Searches for data sources on the boat network and turns the results into JSON for display.
 * start_connections_find checks that the network is trusted, resets the shared FindState under a
 * new generation, then starts the UDP look, the mDNS search and three probes side by side. The
 * probes do their network work without the mutex and take it briefly to store results, which are
 * dropped once their search has ended or been replaced. find_view_json later merges the results
 * and leaves out sources already configured.
 */
#include "connections/finder.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <algorithm>

#include "base/base.h"
#include "connections/http_client.h"
#include "connections/trust.h"

namespace navorin::connections {

namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using tcp = asio::ip::tcp;
// Errors come back as values in a tuple instead of exceptions, so a refused connection is an
// ordinary result.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// Equal ignoring ASCII case, or both this device.
bool same_host(std::string_view a, std::string_view b) {
  return ascii_lower(a) == ascii_lower(b) || (is_loopback_host(a) && is_loopback_host(b));
}

// Call with the mutex held. False once the deadline has passed or been cleared, or a newer search
// has raised the generation.
bool running(const FindHost& h, std::uint64_t generation) {
  auto& f = *h.find;
  return f.generation == generation && f.deadline && h.link.mono_now() < *f.deadline;
}

// Takes the mutex itself, so the caller must not hold it. The first result for a host and port
// stays; later ones are ignored.
void add_found_source(const FindHost& h, std::uint64_t generation, const std::string& host, std::uint16_t port,
                      const Classified& result) {
  std::lock_guard l(*h.link.mutex);
  if (!running(h, generation)) return;
  auto& found = h.find->found;
  for (auto& f : found)
    if (f.host == host && f.port == port) return;
  found.push_back(NmeaFound{host, in_table_order(result.kinds), port, result.nmea2000});
}

awaitable<void> probe_one(FindHost h, std::uint64_t generation, std::string host, std::uint16_t port) {
  auto got = co_await probe_nmea_port(host, port);
  if (got) add_found_source(h, generation, host, port, *got);
}

// Probes every pair at once and ends when all have finished.
awaitable<void> probe_pairs(FindHost h, std::uint64_t generation, std::vector<HostPort> pairs) {
  auto ex = co_await asio::this_coro::executor;
  // With no probes nothing would ever cancel the timer below, and the wait would not end.
  if (pairs.empty()) co_return;
  auto left = std::make_shared<std::size_t>(pairs.size());
  auto all_done = std::make_shared<asio::steady_timer>(ex, asio::steady_timer::time_point::max());
  for (auto& [host, port] : pairs) {
    asio::co_spawn(ex, probe_one(h, generation, host, port), [left, all_done](std::exception_ptr) {
      if (--*left == 0) all_done->cancel();
    });
  }
  boost::system::error_code ec;
  co_await all_done->async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

// Copies the configured pairs under the lock and does the filtering after releasing it. The result
// is every host combined with every NMEA port, less the configured pairs.
std::vector<HostPort> unconfigured_pairs(const FindHost& h, const std::vector<std::string>& hosts) {
  std::vector<HostPort> configured;
  {
    std::lock_guard l(*h.link.mutex);
    configured = configured_tcp_pairs(h.link.effective_list());
  }
  std::vector<HostPort> out;
  for (auto& host : hosts)
    for (auto port : h.nmea_ports)
      if (!is_configured_pair({host, port}, configured)) out.emplace_back(host, port);
  return out;
}

awaitable<void> probe_gateways(FindHost h, std::uint64_t generation) {
  auto hosts = candidate_hosts(h.interfaces ? h.interfaces() : std::vector<Ipv4Interface>{});
  auto pairs = unconfigured_pairs(h, hosts);
  co_await probe_pairs(h, generation, std::move(pairs));
}

// Waits for the UDP look to hear a sender, then tries that host over TCP too, since a gateway that
// broadcasts may also accept connections. It ends without probing if the search ends first.
awaitable<void> probe_heard_host(FindHost h, std::uint64_t generation) {
  auto ex = co_await asio::this_coro::executor;
  std::string heard;
  for (;;) {
    {
      std::lock_guard l(*h.link.mutex);
      if (!running(h, generation)) co_return;
      if (h.look->heard) {
        heard = h.look->heard->host;
        break;
      }
    }
    asio::steady_timer t(ex, std::chrono::milliseconds(500));
    co_await t.async_wait(asio::use_awaitable);
  }
  auto hosts = candidate_hosts(h.interfaces ? h.interfaces() : std::vector<Ipv4Interface>{});
  // probe_gateways already covers the candidate hosts, and "localhost" is always among them, so
  // probing again would be double work.
  if (std::find(hosts.begin(), hosts.end(), heard) != hosts.end() || is_loopback_host(heard)) co_return;
  const std::vector<std::string> one{heard};
  auto pairs = unconfigured_pairs(h, one);
  co_await probe_pairs(h, generation, std::move(pairs));
}

// Asks the ports one after another and stores the list once at the end, so a search that ended
// meanwhile gets no partial result.
awaitable<void> probe_local_signalk(FindHost h, std::uint64_t generation) {
  std::vector<std::uint16_t> counted;
  for (auto port : h.signalk_ports) {
    // 3443 is where a server on this device speaks TLS; no pin: only its answer matters here.
    ServerTarget target{"127.0.0.1", port, port == h.tls_signalk_port};
    std::string method = "GET", path = "/signalk";
    std::optional<std::string> pin;
    std::optional<nlohmann::json> body;
    auto result = co_await http_request(target, method, path, pin, body);
    auto* r = std::get_if<HttpReply>(&result);
    if (!r) continue;
    std::optional<std::uint16_t> counts;
    // Either a Signal K discovery reply or a redirect to a TLS address counts. If port 3000
    // redirects to 3443, then 3443 is recorded, and a direct answer from 3443 does not add it
    // twice.
    if (r->status == 200 && r->json.is_object() && r->json.contains("endpoints")) counts = port;
    else if (r->status >= 300 && r->status <= 399 && r->location)
      if (auto to = url_tls_port(*r->location)) counts = to->second;
    if (counts && std::find(counted.begin(), counted.end(), *counts) == counted.end()) counted.push_back(*counts);
  }
  std::lock_guard l(*h.link.mutex);
  if (running(h, generation)) h.find->local_signalk_ports = std::move(counted);
}

}  // namespace

std::vector<std::string> candidate_hosts(const std::vector<Ipv4Interface>& interfaces) {
  std::vector<std::string> out{"localhost"};
  for (auto& i : interfaces) {
    const auto a = i.address;
    if ((a >> 24) == 127) continue;
    const bool is_private = (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8;
    // A contiguous mask of 16 to 30 bits.
    const auto m = i.netmask;
    const bool contiguous = (~m & (~m + 1)) == 0;
    if (!is_private || !contiguous || m < 0xFFFF0000u || m > 0xFFFFFFFCu) continue;
    const auto first = (a & m) | 1u;
    // This device holds the first address itself, and "localhost" already stands for it.
    if (first == a) continue;
    auto text = dotted(first);
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  }
  return out;
}

// Entries that parse to anything but a TcpGateway are passed over, so a UDP listener never hides a
// TCP candidate here.
std::vector<HostPort> configured_tcp_pairs(const nlohmann::json& list) {
  std::vector<HostPort> out;
  for (auto& e : list) {
    auto p = parse_connection(e);
    if (auto* t = std::get_if<TcpGateway>(&p)) out.emplace_back(t->host, t->port);
  }
  return out;
}

bool is_configured_pair(const HostPort& pair, const std::vector<HostPort>& configured) {
  for (auto& [host, port] : configured)
    if (port == pair.second && same_host(host, pair.first)) return true;
  return false;
}

// Connects, listens without sending anything, and reports the kinds of NMEA data heard, or nothing
// if the connection fails or no line is recognised.
awaitable<std::optional<Classified>> probe_nmea_port(std::string host, std::uint16_t port, ProbeLimits limits) {
  auto ex = co_await asio::this_coro::executor;
  // make_address reads numeric addresses only and looks up no names, so "localhost" is replaced
  // first; another name ends the probe.
  if (host == "localhost") host = "127.0.0.1";
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) co_return std::nullopt;
  tcp::socket sock(ex);
  asio::steady_timer timer(ex);
  timer.expires_after(limits.connect);
  auto connected = co_await (sock.async_connect(tcp::endpoint(address, port), kTuple) || timer.async_wait(kTuple));
  if (connected.index() == 1 || std::get<0>(std::get<0>(connected))) co_return std::nullopt;

  // The listening time starts after the connection is made, so a slow connect does not shorten it.
  const auto listen_end = std::chrono::steady_clock::now() + limits.listen;
  auto end = listen_end;
  std::string sample;
  std::vector<char> buf(4096);
  std::optional<Classified> found;
  // Checked before a read, so the sample can pass the limit by up to one buffer.
  while (sample.size() <= limits.sample) {
    timer.expires_at(end);
    auto r = co_await (sock.async_read_some(asio::buffer(buf), kTuple) || timer.async_wait(kTuple));
    if (r.index() == 1) break;
    const auto rec = std::get<0>(std::get<0>(r));
    const auto n = std::get<1>(std::get<0>(r));
    // The bytes are used before the error is examined, so data that came ahead of a close still
    // counts.
    if (n > 0) {
      sample.append(buf.data(), n);
      // The whole sample is classified anew each time, so a sentence split between two reads is
      // recognised once its rest arrives.
      if (auto c = classify_bytes(sample)) {
        // Only the first hit moves the end, and never to a later time. With 10 s to listen and 2 s
        // after data, a hit at 3 s ends the probe at 5 s, while one at 9 s leaves it at 10 s.
        if (!found) end = std::min(listen_end, std::chrono::steady_clock::now() + limits.after_data);
        found = std::move(c);
      }
    }
    if (rec) break;  // closed or failed
  }
  co_return found;
}

void start_connections_find(const FindHost& h) {
  // Called before the mutex is taken, so the lookup does not hold up other users of the state.
  auto computer = h.computer ? h.computer() : std::nullopt;
  std::uint64_t generation = 0;
  bool start_look = false;
  {
    std::lock_guard l(*h.link.mutex);
    auto gate = h.link.gate();
    // On an untrusted network nothing is changed or started, and earlier results stay.
    if (!is_boat_network_trusted(gate.boat_wifi, gate.wifi_networks)) return;
    const auto now = h.link.mono_now();
    auto& f = *h.find;
    f.deadline = now + h.length;
    f.looked = true;
    // Probes of an earlier search carry the old number, so their late results no longer match.
    generation = ++f.generation;
    f.found.clear();
    f.local_signalk_ports.clear();
    f.computer = std::move(computer);
    // A running look is extended rather than restarted, because run_network_look would return at
    // once. Its listeners reread the deadline, so they simply go on, and the sender already heard
    // is kept.
    if (h.look->deadline && now < *h.look->deadline) h.look->deadline = now + h.length;
    else start_look = true;
  }
  auto ex = h.link.executor;
  if (start_look) {
    LookHost look{h.link, h.look};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(h.length);
    asio::co_spawn(ex, run_network_look(look, seconds), asio::detached);
  }
  start_mdns_search(h.mdns, std::chrono::duration_cast<std::chrono::seconds>(h.length));
  asio::co_spawn(ex, probe_gateways(h, generation), asio::detached);
  asio::co_spawn(ex, probe_heard_host(h, generation), asio::detached);
  asio::co_spawn(ex, probe_local_signalk(h, generation), asio::detached);
}

// Call with the mutex held. Clears just the deadlines, so results found so far can still be shown.
void stop_connections_find(FindState& find, MdnsState& mdns, LookState& look) {
  find.deadline.reset();
  mdns.deadline.reset();
  stop_network_look(look);
}

// Changes none of its inputs. The caller must keep the states from changing during the call, as
// they are read by reference.
std::string find_view_json(const FindState& f, const MdnsState& mdns, const LookState& look,
                           const nlohmann::json& list, MonoTime now) {
  using Json = nlohmann::ordered_json;  // members in the order written
  const bool active = f.deadline && now < *f.deadline;
  Json view = Json::object();
  view["active"] = active;
  view["looked"] = f.looked;
  Json found = Json::array();
  auto item = [](const char* kind, bool n2k, const std::string& name, const std::string& host, std::uint16_t port,
                 const std::vector<std::string>& data) {
    Json j = Json::object();
    j["kind"] = kind;
    j["nmea2000"] = n2k;
    j["name"] = name;
    j["host"] = host;
    j["port"] = port;
    j["data"] = data;
    return j;
  };
  if (f.looked || active) {
    std::vector<std::pair<std::string, std::uint16_t>> signalk;
    std::vector<HostPort> tcp_pairs;
    std::vector<std::pair<bool, HostPort>> gateways;  // (nmea2000, pair)
    std::vector<std::uint16_t> udp_ports;
    for (auto& e : list) {
      auto p = parse_connection(e);
      // Lowercased because the comparisons below are exact.
      if (auto* s = std::get_if<SignalKServer>(&p)) signalk.emplace_back(ascii_lower(s->host), s->port);
      if (auto* t = std::get_if<TcpGateway>(&p)) {
        tcp_pairs.emplace_back(t->host, t->port);
        gateways.push_back({t->nmea2000, {t->host, t->port}});
      }
      if (auto* u = std::get_if<UdpListener>(&p)) udp_ports.push_back(u->port);
    }
    auto local = [](const std::string& host) { return host == "localhost" || host == "127.0.0.1"; };
    for (auto& r : unconfigured_signalk_servers(mdns.servers, signalk))
      found.push_back(item("signalk", false, r.name, r.host, r.port, {}));
    // Comes after the mDNS servers, so that a local server already listed under its announced name
    // is not listed again.
    for (auto port : f.local_signalk_ports) {
      bool skip = std::any_of(signalk.begin(), signalk.end(), [&](auto& s) { return local(s.first) && s.second == port; });
      for (auto& j : found) skip = skip || (local(j["host"].get<std::string>()) && j["port"] == port);
      if (!skip) found.push_back(item("signalk", false, "", "localhost", port, {}));
    }
    std::vector<const NmeaFound*> nmea;
    // Filtered again here although the probes skipped configured pairs, since a pair may have been
    // added to the list after its probe began.
    for (auto& n : f.found)
      if (!is_configured_pair({n.host, n.port}, tcp_pairs)) nmea.push_back(&n);
    // Probes finish in varying order; sorting by host and port keeps the view steady. Pointers are
    // sorted, so the stored results keep their order.
    std::sort(nmea.begin(), nmea.end(), [](auto* a, auto* b) { return std::tie(a->host, a->port) < std::tie(b->host, b->port); });
    for (auto* n : nmea) found.push_back(item(n->nmea2000 ? "nmea2000" : "nmea0183", n->nmea2000, "", n->host, n->port, n->data));
    if (look.heard && f.looked) {
      auto& heard = *look.heard;
      const std::string shown = is_loopback_host(heard.host) ? "localhost" : heard.host;
      bool skip = std::find(udp_ports.begin(), udp_ports.end(), heard.port) != udp_ports.end();
      skip = skip || is_configured_pair({heard.host, heard.port}, tcp_pairs);
      // A host that already offers the same protocol over TCP, found or configured, hides its
      // broadcast. A gateway with NMEA 0183 over TCP still shows a broadcast of NMEA 2000.
      for (auto* n : nmea) skip = skip || (same_host(n->host, shown) && n->nmea2000 == heard.nmea2000);
      for (auto& [n2k, pair] : gateways) skip = skip || (same_host(pair.first, shown) && n2k == heard.nmea2000);
      if (!skip) found.push_back(item("broadcast", heard.nmea2000, "", shown, heard.port, look.data));
    }
  }
  view["found"] = std::move(found);
  view["computer"] = f.looked && f.computer ? Json(*f.computer) : Json(nullptr);
  // Invalid UTF-8, for instance in a name from the network, is replaced; the default handler would
  // throw.
  return view.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace navorin::connections
