/*
 * Runs the search's helpers over tables of literal cases and its port probe against real sockets
 * on the loopback address. The view tests fill the find, mDNS and look states by hand, render them
 * with find_view_json and parse the text back, with a fixed "now" in place of the clock. The probe
 * tests share one io_context: a Peer queues its accept there, and nothing moves until probe() runs
 * that context. A Peer therefore has to exist before its port is probed, and it serves a single
 * connection.
 */
#include <gtest/gtest.h>

#include "connections/finder.h"

namespace navorin::connections {
namespace {

namespace asio = boost::asio;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// The first octet lands in the highest byte, so ip(192, 168, 1, 20) is 0xC0A80114 and a prefix
// mask can be applied to it directly.
constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}
// Zero bits are a case apart because shifting a 32-bit value by 32 is undefined. mask(24) gives
// 0xFFFFFF00.
constexpr std::uint32_t mask(int bits) { return bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits); }

TEST(Finder, CandidateHosts) {
  using V = std::vector<std::string>;
  struct Case {
    std::vector<Ipv4Interface> interfaces;
    V hosts;
  } cases[] = {
      {{{ip(192, 168, 1, 20), mask(24)}}, V{"localhost", "192.168.1.1"}},
      {{{ip(192, 168, 1, 1), mask(24)}}, V{"localhost"}},  // the device is the first host
      {{{ip(10, 1, 2, 3), mask(31)}}, V{"localhost"}},
      {{{ip(10, 1, 2, 3), mask(8)}}, V{"localhost"}},
      {{{ip(10, 1, 2, 3), mask(30)}, {ip(172, 20, 5, 9), mask(16)}}, V{"localhost", "10.1.2.1", "172.20.0.1"}},
      {{{ip(100, 64, 0, 5), mask(10)}}, V{"localhost"}},  // not private
      {{{ip(172, 32, 0, 5), mask(24)}, {ip(11, 0, 0, 5), mask(24)}}, V{"localhost"}},
      {{{ip(192, 168, 1, 20), mask(24)}, {ip(192, 168, 1, 30), mask(24)}}, V{"localhost", "192.168.1.1"}},
      {{{ip(192, 168, 1, 20), 0xFFFF00FFu}}, V{"localhost"}},  // not a prefix
      {{}, V{"localhost"}},
  };
  for (auto& c : cases) EXPECT_EQ(candidate_hosts(c.interfaces), c.hosts);
}

TEST(Finder, ConfiguredPairsHideCandidates) {
  // Builds a TCP gateway entry as the connection list holds it; "on" can be false to show that a
  // switched-off entry still counts.
  auto gw = [](const char* host, int port, bool on = true) {
    return Json{{"type", "nmea0183_tcp"}, {"id", "c1"}, {"host", host}, {"port", port}, {"on", on}};
  };
  Json list = Json::array({gw("LocalHost", 10110), gw("GW.boat", 2000, false),
                           Json{{"type", "nmea0183_udp"}, {"id", "c2"}, {"port", 1456}}});
  auto pairs = configured_tcp_pairs(list);
  // Hosts keep the spelling of the list, the switched-off gateway is included and the UDP entry is
  // not, since it names no host to knock on.
  EXPECT_EQ(pairs, (std::vector<HostPort>{{"LocalHost", 10110}, {"GW.boat", 2000}}));
  struct Case {
    HostPort pair;
    bool configured;
  } cases[] = {
      {{"localhost", 10110}, true}, {{"127.0.0.1", 10110}, true}, {{"localhost", 2000}, false},
      {{"gw.BOAT", 2000}, true},    {{"localhost", 1456}, false}, {{"10.0.0.1", 10110}, false},
  };
  for (auto& c : cases) EXPECT_EQ(is_configured_pair(c.pair, pairs), c.configured) << c.pair.first;
  // The same equivalence the other way round, with the address in the list and the name in the
  // find.
  EXPECT_TRUE(is_configured_pair({"localhost", 10110}, configured_tcp_pairs(Json::array({gw("127.0.0.1", 10110)}))));
}

TEST(Finder, ViewBeforeAnySearch) {
  FindState f;
  MdnsState m;
  LookState l;
  l.heard = LookState::Heard{"10.0.0.3", 10110, false};  // heard by a look of its own, not a search
  // Compared as raw text, so the order of the keys is checked as well as their values.
  EXPECT_EQ(find_view_json(f, m, l, Json::array(), MonoTime{}),
            R"({"active":false,"looked":false,"found":[],"computer":null})");
}

TEST(Finder, ViewGroupsAndWhatTheListHides) {
  const MonoTime now{};
  FindState f;
  f.looked = true;
  f.deadline = now + 5s;
  f.computer = "chartpc";
  f.local_signalk_ports = {3000, 3443};
  f.found = {{"10.0.0.9", {"position"}, 2000, false}, {"10.0.0.10", {"depth"}, 10110, false},
             {"localhost", {"wind"}, 1457, true}, {"10.0.0.1", {"AIS"}, 10110, false}};
  MdnsState m;
  m.servers = {SignalkService{"Pi", "Pi", "10.0.0.5", {"10.0.0.5", "pi", "pi.local", "10.0.0.5"}, 3000},
               SignalkService{"Me", "", "localhost", {"127.0.0.1", "me", "me.local", "localhost"}, 3000}};
  LookState l;
  l.heard = LookState::Heard{"127.0.0.1", 10110, false};
  l.data = {"position", "AIS"};
  Json list = Json::array({Json{{"type", "nmea0183_tcp"}, {"id", "c1"}, {"host", "10.0.0.1"}, {"port", 10110}}});
  auto view = Json::parse(find_view_json(f, m, l, list, now));
  EXPECT_EQ(view["active"], true);
  EXPECT_EQ(view["computer"], "chartpc");
  // Reads `view` by reference, so each call describes whatever was last assigned to it.
  auto summary = [&] {
    std::vector<std::string> out;
    for (auto& i : view["found"])
      out.push_back(i["kind"].get<std::string>() + " " + i["name"].get<std::string>() + "@" +
                    i["host"].get<std::string>() + ":" + std::to_string(i["port"].get<int>()));
    return out;
  };
  // mDNS first; local port 3000 is the mDNS item already; NMEA by host text then port; then
  // the broadcast from this device shown as localhost.
  EXPECT_EQ(summary(), (std::vector<std::string>{"signalk Pi@10.0.0.5:3000", "signalk @localhost:3000",
                                                 "signalk @localhost:3443", "nmea0183 @10.0.0.10:10110",
                                                 "nmea0183 @10.0.0.9:2000", "nmea2000 @localhost:1457",
                                                 "broadcast @localhost:10110"}));
  EXPECT_EQ(view["found"][5], (Json{{"kind", "nmea2000"}, {"nmea2000", true}, {"name", ""}, {"host", "localhost"},
                                    {"port", 1457}, {"data", {"wind"}}}));
  EXPECT_EQ(view["found"][6]["data"], (Json{"position", "AIS"}));

  // Each entry is added to the base list alone, and `gone` names exactly the items that it must
  // remove from the view.
  struct Hide {
    const char* why;
    Json entry;
    std::vector<std::string> gone;
  } hides[] = {
      {"a Signal K entry for this device", Json{{"type", "signalk"}, {"id", "c2"}, {"host", "LOCALHOST"}, {"port", 3443}},
       {"signalk @localhost:3443"}},
      {"a UDP listener on the heard port", Json{{"type", "nmea0183_udp"}, {"id", "c2"}, {"port", 10110}},
       {"broadcast @localhost:10110"}},
      {"a gateway on this device, any port, same flag",
       Json{{"type", "nmea0183_tcp"}, {"id", "c2"}, {"host", "127.0.0.1"}, {"port", 9}}, {"broadcast @localhost:10110"}},
      {"a gateway of the other flag does not hide the broadcast",
       Json{{"type", "nmea2000_tcp"}, {"id", "c2"}, {"host", "localhost"}, {"port", 1457}}, {"nmea2000 @localhost:1457"}},
  };
  for (auto& h : hides) {
    Json more = list;
    more.push_back(h.entry);
    auto before = summary();
    view = Json::parse(find_view_json(f, m, l, more, now));
    auto after = summary();
    std::vector<std::string> gone;
    for (auto& s : before)
      if (std::find(after.begin(), after.end(), s) == after.end()) gone.push_back(s);
    EXPECT_EQ(gone, h.gone) << h.why;
    // Back to the base list, so that the next round's `before` does not carry this round's entry.
    view = Json::parse(find_view_json(f, m, l, list, now));
  }
  // A broadcast is hidden by an NMEA item found on the same host with the same flag.
  f.found.push_back({"localhost", {"position"}, 10110, false});
  view = Json::parse(find_view_json(f, m, l, list, now));
  EXPECT_EQ(summary().back(), "nmea0183 @localhost:10110");
  // After the search: still listed, no longer active.
  f.deadline.reset();
  view = Json::parse(find_view_json(f, m, l, list, now));
  EXPECT_EQ(view["active"], false);
  // Three Signal K items and four NMEA ones; the broadcast stays hidden by the item pushed above.
  EXPECT_EQ(view["found"].size(), 7u);
}

// A TCP peer on 127.0.0.1 that sends `bytes` (repeatedly when `flood`), then closes.
struct Peer {
  // Must be declared before `port`, which is initialized from its local endpoint. Binding to port
  // 0 lets the system choose a free one.
  asio::ip::tcp::acceptor acceptor;
  std::uint16_t port;
  Peer(asio::io_context& io, std::string bytes, bool flood)
      : acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
        port(acceptor.local_endpoint().port()) {
    asio::co_spawn(io, serve(std::move(bytes), flood), asio::detached);
  }
  // `bytes` is taken by value because the coroutine runs after the constructor has returned. When
  // the frame ends, the socket closes and the probe sees the end of the stream.
  awaitable<void> serve(std::string bytes, bool flood) {
    auto s = co_await acceptor.async_accept(asio::use_awaitable);
    boost::system::error_code ec;
    // Sends at least once; a flood goes on until a write fails, which happens once the probe has
    // hung up.
    do {
      co_await asio::async_write(s, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
    } while (flood && !ec);
  }
};

// Runs the context only until the probe has answered. Should the work run out first, run_one
// returns 0 and the check on `done` fails instead of the test hanging.
std::optional<Classified> probe(asio::io_context& io, std::uint16_t port, ProbeLimits limits = {}) {
  std::optional<Classified> out;
  bool done = false;
  asio::co_spawn(io, probe_nmea_port("localhost", port, limits),
                 [&](std::exception_ptr e, std::optional<Classified> got) {
                   // Thrown from inside a handler, this leaves through run_one and reaches the
                   // test.
                   if (e) std::rethrow_exception(e);
                   out = std::move(got);
                   done = true;
                 });
  io.restart();  // an earlier probe may have run it out of work
  while (!done && io.run_one() > 0) {
  }
  EXPECT_TRUE(done);
  return out;
}

TEST(Finder, ProbesOfNmeaPorts) {
  asio::io_context io;
  Peer nmea(io, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n$SDDPT,3.6,0.0*52\r\n", false);
  auto got = probe(io, nmea.port);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->nmea2000);
  // RMC supplies position, course and speed, and DPT the depth; both sentences have to be read to
  // get all four.
  EXPECT_EQ(in_table_order(got->kinds), (std::vector<std::string>{"position", "course", "speed", "depth"}));

  Peer n2k(io, "12:00:00.000 R 09F80101 00 00 00 00 00 00 00 00\n", false);
  got = probe(io, n2k.port);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->nmea2000);

  Peer text(io, "HTTP/1.1 400 Bad Request\r\n\r\n", false);
  EXPECT_FALSE(probe(io, text.port));
  Peer silent(io, "", false);
  EXPECT_FALSE(probe(io, silent.port));
  std::uint16_t closed;
  {
    // Bound only to learn a free port number; the end of the block closes it, so the probe meets a
    // refused connection.
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    closed = a.local_endpoint().port();
  }
  EXPECT_FALSE(probe(io, closed));
  // Garbage without end: the sample cap ends the probe long before its listening limit.
  Peer flood(io, std::string(4000, 'x') + "\n", true);
  // With listening stretched to ten minutes, only the sample cap can end this quickly. Each burst
  // is 4001 bytes: sixteen make 64016, and the seventeenth passes the default 65536.
  ProbeLimits long_listen;
  long_listen.listen = 600s;
  EXPECT_FALSE(probe(io, flood.port, long_listen));
}

}  // namespace
}  // namespace navorin::connections
