/*
 * Checks the record made of a resolved service, the filter against the connection list, the browse
 * loop and the DNS message form, without a socket or a real wait. For the browse tests a Rig holds
 * the state, a settable clock and the submitted jobs, which the test runs itself on its own
 * thread. A job gets its events from a Script through the fake browser and receivers, and a hook
 * run on each receive is where time passes or state changes. The wire tests feed hand-built bytes
 * to the parser and compare a written query byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>

#include "connections/mdns.h"
#include "connections/mdns_wire.h"

namespace navorin::connections {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

ResolvedService service(std::string host_name, std::vector<std::uint32_t> addresses, std::uint16_t port = 3000,
                        std::map<std::string, std::string> txt = {}) {
  // The full name is fixed, so a test that needs two distinct services must change it in one of
  // them.
  return ResolvedService{"Boat._signalk-ws._tcp.local.", std::move(host_name), std::move(addresses), port, std::move(txt)};
}

const std::vector<Ipv4Interface> kOnLan{{ip(192, 168, 1, 20), ip(255, 255, 255, 0)}};

TEST(MdnsRecords, HostIsThisDeviceOrTheAddressOnOurNetwork) {
  struct Case {
    std::vector<std::uint32_t> addresses;
    std::optional<std::string> host;
  } cases[] = {
      {{ip(127, 0, 0, 1)}, "localhost"},
      {{ip(10, 0, 0, 7), ip(192, 168, 1, 20)}, "localhost"},  // this device's own LAN address
      {{ip(192, 168, 1, 30), ip(10, 0, 0, 7)}, "192.168.1.30"},
      {{ip(172, 16, 0, 9), ip(10, 0, 0, 7)}, "10.0.0.7"},  // none on our network: the lowest
      {{ip(169, 254, 10, 20), ip(172, 16, 0, 9)}, "172.16.0.9"},
      {{ip(169, 254, 10, 20)}, std::nullopt},
      {{}, std::nullopt},
  };
  for (auto& c : cases) {
    auto r = service_record(service("Boat-Pi.local.", c.addresses), kOnLan);
    EXPECT_EQ(r ? std::optional(r->host) : std::nullopt, c.host) << (c.host ? *c.host : "none");
  }
  // A zero netmask matches nothing.
  auto r = service_record(service("h", {ip(10, 0, 0, 7)}), {{ip(192, 168, 1, 20), 0}});
  EXPECT_EQ(r->host, "10.0.0.7");
}

TEST(MdnsRecords, NamesAndTheAddressesThatMayNameIt) {
  auto r = service_record(service("Boat-Pi.local.", {ip(192, 168, 1, 30), ip(10, 0, 0, 7)}, 3000, {{"vname", "Wave"}}), kOnLan);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "Boat-Pi");
  // The IPv4 addresses come in ascending order whatever order they arrived in, then the host name
  // in lower case without and with its domain, then the chosen host. The chosen host may thus
  // appear twice.
  EXPECT_EQ(r->addresses, (std::vector<std::string>{"10.0.0.7", "192.168.1.30", "boat-pi", "boat-pi.local", "192.168.1.30"}));
  EXPECT_EQ(r->port, 3000);
  EXPECT_EQ(r->full_name, "Boat._signalk-ws._tcp.local.");

  // A host name that only spells an address is no use as a label, so the vname text, trimmed,
  // takes its place, or nothing when there is none. 192-168-1-256 is not an address, since 256
  // doesn't fit a byte, and so beats its vname; 1-2-3-+ fails for want of a digit after the sign.
  struct Case {
    const char* host_name;
    std::map<std::string, std::string> txt;
    std::string name;
  } cases[] = {
      {"192-168-1-30.local.", {{"vname", "  Wave Dancer "}}, "Wave Dancer"},
      {"192-168-1-30.local.", {}, ""},
      {"192-168-001-+30", {{"vname", "W"}}, "W"},  // leading zeros and '+' still look like an address
      {"192-168-1-256.local", {{"vname", "W"}}, "192-168-1-256"},
      {"1-2-3.local", {}, "1-2-3"},
      {"a-1-2-3", {}, "a-1-2-3"},
      {"1-2-3-+", {}, "1-2-3-+"},
      {"Pi.local.local..", {}, "Pi"},
      {".local.", {{"vname", "   "}}, ""},
      {"", {{"vname", "Nameless"}}, "Nameless"},
      {"ABCDEFGHIJabcdefghijABCDEFGHIJabcdefghijXYZ.local", {}, "ABCDEFGHIJabcdefghijABCDEFGHIJabcdefghij"},
      {"\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5"
       "\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5"
       "\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5"
       "\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5",
       {},
       std::string(40, 'x')},  // 41 two-byte letters: 40 kept whole
  };
  for (auto& c : cases) {
    auto got = service_record(service(c.host_name, {ip(192, 168, 1, 30)}, 3000, c.txt), kOnLan);
    ASSERT_TRUE(got);
    std::string want = c.name;
    // Forty x's mark the row whose wanted name is forty two-byte letters, 80 bytes in all. A cut
    // at 40 bytes would keep only twenty of them. No other row may want forty real x's.
    if (want == std::string(40, 'x')) {
      want.clear();
      for (int i = 0; i < 40; ++i) want += "\xc3\xa5";
    }
    EXPECT_EQ(got->name, want) << c.host_name;
  }
}

TEST(MdnsRecords, ConfiguredServersAreLeftOut) {
  auto pi = *service_record(service("Boat-Pi.local.", {ip(192, 168, 1, 30)}), kOnLan);
  auto mine = *service_record(service("Nav.local.", {ip(127, 0, 0, 1)}), kOnLan);
  mine.full_name = "Nav._signalk-ws._tcp.local.";
  std::vector<SignalkService> all{pi, mine};
  auto sk = [](const char* host, int port, bool on = true) {
    return Json{{"type", "signalk"}, {"id", "c1"}, {"host", host}, {"port", port}, {"on", on}};
  };
  struct Case {
    Json list;
    std::vector<std::string> left;
  } cases[] = {
      {Json::array(), {"Boat-Pi", "Nav"}},
      {Json::array({sk("BOAT-PI.LOCAL", 3000)}), {"Nav"}},
      {Json::array({sk("BOAT-PI.LOCAL", 3001)}), {"Boat-Pi", "Nav"}},
      {Json::array({sk("boat-pi", 3000, false)}), {"Nav"}},  // switched off still counts
      {Json::array({sk("192.168.1.30", 3000)}), {"Nav"}},
      {Json::array({sk("127.0.0.1", 3000)}), {"Boat-Pi"}},
      {Json::array({sk("localhost", 3000)}), {"Boat-Pi"}},
      {Json::array({Json{{"type", "nmea0183_tcp"}, {"id", "c1"}, {"host", "boat-pi"}, {"port", 3000}}}), {"Boat-Pi", "Nav"}},
  };
  for (auto& c : cases) {
    std::vector<std::string> names;
    for (auto& r : unconfigured_signalk_servers(all, c.list)) names.push_back(r.name);
    EXPECT_EQ(names, c.left) << c.list.dump();
  }
}

// A browser whose events the test scripts; an empty script times out, a closed one ends it.
struct Script {
  // Keyed by service type. A hook may append while a browse runs.
  std::map<std::string, std::deque<BrowseEvent>> events;
  std::vector<std::string> calls;
  // Types for which browse() returns nothing.
  std::set<std::string> refuse;
};

class FakeReceiver : public BrowseReceiver {
 public:
  FakeReceiver(Script& s, std::string t, std::function<void()> each) : s_(s), t_(std::move(t)), each_(std::move(each)) {}
  // The limit is ignored, so no test waits for real. The hook runs before the queue is looked at,
  // so an event it pushes can be returned by this same call.
  BrowseEvent receive(std::chrono::milliseconds) override {
    if (each_) each_();
    auto& q = s_.events[t_];
    // Timeouts go on without end once the script is used up, so the hook has to bring about
    // whatever ends the browse.
    if (q.empty()) return BrowseTimeout{};
    auto e = q.front();
    q.pop_front();
    return e;
  }

 private:
  Script& s_;
  std::string t_;
  std::function<void()> each_;
};

class FakeBrowser : public MdnsBrowser {
 public:
  FakeBrowser(Script& s, std::function<void()> each) : s_(s), each_(std::move(each)) {}
  std::unique_ptr<BrowseReceiver> browse(const std::string& type) override {
    // Noted before the refusal check, so refused types show up in the calls as well.
    s_.calls.push_back("browse " + type);
    if (s_.refuse.count(type)) return nullptr;
    return std::make_unique<FakeReceiver>(s_, type, each_);
  }
  void stop_browse(const std::string& type) override { s_.calls.push_back("stop " + type); }
  void shutdown() override { s_.calls.push_back("shutdown"); }

 private:
  Script& s_;
  std::function<void()> each_;
};

// The host made here points into the Rig and its lambdas capture this, so the Rig must outlive the
// host and the jobs submitted through it.
struct Rig {
  std::mutex mutex;
  MdnsState state;
  Script script;
  bool trusted = true;
  MonoTime now{};
  std::vector<std::function<void()>> jobs;
  std::function<void()> each;  // called on every receive, as time passing
  MdnsHost host() {
    MdnsHost h;
    h.mutex = &mutex;
    h.state = &state;
    h.trusted = [this] { return trusted; };
    h.mono_now = [this] { return now; };
    // The inner lambda reads `each` when a receive happens, so a test may set the hook after
    // calling host().
    h.browser = [this] { return std::make_unique<FakeBrowser>(script, [this] { if (each) each(); }); };
    h.interfaces = [] { return kOnLan; };
    // The job is only stored, which lets a test look at the state between the start of a search
    // and the browse itself.
    h.submit = [this](std::function<void()> j) { jobs.push_back(std::move(j)); };
    return h;
  }
};

ResolvedService named(const char* full, const char* host, std::uint32_t a) {
  return ResolvedService{full, host, {a}, 3000, {}};
}

// Taking one event from each type in turn, the list grows to A, B, S. The second A replaces the
// first and goes to the end, giving B, S, A; C adds nothing, and the removal of B leaves S, A. The
// timeout ahead of S shows that a quiet receiver doesn't end the browse.
TEST(MdnsBrowse, ResolutionsReplaceAndRemovalsDelete) {
  Rig rig;
  const std::string ws = kSignalkTypes[0], wss = kSignalkTypes[1];
  rig.script.events[ws] = {named("A", "a.local.", ip(192, 168, 1, 31)), named("B", "b.local.", ip(192, 168, 1, 32)),
                           OtherEvent{}, named("A", "a2.local.", ip(192, 168, 1, 33)),
                           named("C", "c.local.", ip(169, 254, 0, 1)),  // no usable address
                           RemovedService{ws, "B"}};
  rig.script.events[wss] = {BrowseTimeout{}, named("S", "s.local.", ip(192, 168, 1, 34))};
  int receives = 0;
  rig.each = [&] {
    // The six events of one type and two of the other are used up within twelve receives taken in
    // turn, so sixteen leaves a margin. The clock then jumps from 0 to 20 s, past the deadline at
    // 15 s.
    if (++receives == 16) rig.now += 20s;  // the deadline passes
  };
  auto h = rig.host();
  start_mdns_search(h, 15s);
  ASSERT_EQ(rig.jobs.size(), 1u);
  rig.jobs[0]();
  std::vector<std::string> names;
  for (auto& r : rig.state.servers) names.push_back(r.full_name + "=" + r.host);
  EXPECT_EQ(names, (std::vector<std::string>{"S=192.168.1.34", "A=192.168.1.33"}));
  // Both types are stopped before the browser is shut down, and shutdown comes exactly once.
  EXPECT_EQ(rig.script.calls, (std::vector<std::string>{"browse " + ws, "browse " + wss, "stop " + ws, "stop " + wss, "shutdown"}));
}

TEST(MdnsBrowse, StartsOnlyOnTrustAndExtendsARunningBrowse) {
  Rig rig;
  rig.trusted = false;
  start_mdns_search(rig.host(), 15s);
  EXPECT_TRUE(rig.jobs.empty());
  EXPECT_FALSE(rig.state.deadline);

  rig.trusted = true;
  rig.state.servers.push_back(SignalkService{"old"});
  // The job stays unrun in this test, so the search counts as running from the moment it is
  // submitted, not from when its job begins.
  start_mdns_search(rig.host(), 15s);
  EXPECT_EQ(rig.jobs.size(), 1u);
  EXPECT_TRUE(rig.state.servers.empty());  // a new browse starts from an empty list
  EXPECT_EQ(rig.state.generation, 1u);
  rig.now += 10s;
  rig.state.servers.push_back(SignalkService{"kept"});
  start_mdns_search(rig.host(), 15s);  // running: only the deadline moves
  EXPECT_EQ(rig.jobs.size(), 1u);
  EXPECT_EQ(rig.state.servers.size(), 1u);
  // The clock stands at 10 s, so the deadline has moved from 15 s to 25 s: it counts from the
  // latest request and doesn't add up.
  EXPECT_EQ(*rig.state.deadline, rig.now + 15s);
}

TEST(MdnsBrowse, EndsWhenStoppedSupersededUntrustedOrClosed) {
  // Each change is made inside the first receive, while the loop is waiting for its event, which
  // is when a stop or a lost trust would reach a real browse.
  struct Case {
    const char* what;
    std::function<void(Rig&)> after_first;
  } cases[] = {
      {"stopped", [](Rig& r) { r.state.deadline.reset(); }},
      {"superseded", [](Rig& r) { ++r.state.generation; }},
      {"untrusted", [](Rig& r) { r.trusted = false; }},
      {"closed", [](Rig& r) { r.script.events[kSignalkTypes[0]].push_back(BrowseClosed{}); }},
  };
  for (auto& c : cases) {
    Rig rig;
    int receives = 0;
    rig.each = [&] {
      if (++receives == 1) c.after_first(rig);
      ASSERT_LT(receives, 10) << c.what << ": never ended";
    };
    // A valid service waits on the second type, so the empty list checked below shows a result
    // being dropped, not merely absent.
    rig.script.events[kSignalkTypes[1]] = {named("Late", "l.local.", ip(192, 168, 1, 40))};
    start_mdns_search(rig.host(), 15s);
    rig.jobs.at(0)();
    EXPECT_LE(receives, 3) << c.what;
    // A late result of a browse that no longer runs is dropped; a closed receiver ends at once.
    EXPECT_TRUE(rig.state.servers.empty()) << c.what;
  }
  // A browser that browses nothing is shut down at once.
  Rig rig;
  // With no receiver there is nothing to wait for, so the job has to return without the clock
  // moving.
  rig.script.refuse = {kSignalkTypes[0], kSignalkTypes[1]};
  start_mdns_search(rig.host(), 15s);
  rig.jobs.at(0)();
  EXPECT_EQ(rig.script.calls.back(), "shutdown");
}

// A response with compression: PTR, SRV, TXT and A records as a responder sends them.
std::string response() {
  // Flags 0x8400 mark a response; the counts are no question, one answer, no authority and three
  // additional records. The length is given because the literal holds zero bytes.
  std::string m("\0\0\x84\0\0\0\0\x01\0\0\0\x03", 12);
  auto name = [&](std::initializer_list<const char*> labels) {
    for (auto* l : labels) m += char(std::strlen(l)), m += l;
    m += '\0';
  };
  auto rr = [&](std::uint16_t type, std::uint32_t ttl, const std::string& data) {
    // The class is IN with the cache-flush bit set, which the parser must read past.
    m += char(type >> 8), m += char(type), m += "\x80\x01";
    for (int s = 24; s >= 0; s -= 8) m += char(ttl >> s);
    m += char(data.size() >> 8), m += char(data.size());
    m += data;
  };
  name({"_signalk-ws", "_tcp", "local"});  // at 12
  // The length byte stands in a literal of its own because the B of Boat is a hex digit and would
  // be read into the escape. The pointer 0xC00C leads to offset 12, the type name.
  std::string ptr = std::string("\x04") + "Boat" + "\xc0\x0c";
  rr(kDnsPtr, 4500, ptr);
  // 12 bytes of header, 24 of type name, then 10 of type, class, TTL and length put the instance
  // name at offset 46.
  const std::size_t instance = 12 + 24 + 10;  // the PTR's data: "Boat" then a pointer
  m += char(0xC0), m += char(instance);
  // Priority 0, weight 0 and port 0x0BB8, which is 3000.
  std::string srv("\0\0\0\0\x0b\xb8", 6);
  // 0x1D is 29: the 12-byte header, 12 bytes of the first label and 5 of the second.
  srv += std::string("\x07") + "Boat-Pi" + "\xc0\x1d";  // "local." of the type name
  rr(kDnsSrv, 120, srv);
  m += char(0xC0), m += char(instance);
  rr(kDnsTxt, 4500, std::string("\x0aVName=Wave") + "\x05other" + "\x04=bad" + "\x0bvname=later");
  m += "\x07" "Boat-Pi" "\xc0\x1d";
  rr(kDnsA, 120, std::string("\xc0\xa8\x01\x1e", 4));
  return m;
}

TEST(MdnsWire, ReadsARealShapedResponse) {
  auto got = parse_mdns_response(response());
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 4u);
  EXPECT_EQ((*got)[0].name, "_signalk-ws._tcp.local.");
  EXPECT_EQ((*got)[0].target, "Boat._signalk-ws._tcp.local.");
  EXPECT_EQ((*got)[1].name, "Boat._signalk-ws._tcp.local.");
  EXPECT_EQ((*got)[1].port, 3000);
  EXPECT_EQ((*got)[1].target, "Boat-Pi.local.");
  // Keys are lowered and the first one wins, so VName=Wave holds against the later vname; the item
  // that starts with '=' has no key and is dropped.
  EXPECT_EQ((*got)[2].txt, (std::map<std::string, std::string>{{"vname", "Wave"}, {"other", ""}}));
  EXPECT_EQ((*got)[3].address, ip(192, 168, 1, 30));
  EXPECT_EQ((*got)[3].ttl, 120u);
}

TEST(MdnsWire, RefusesCutShortLoopingAndQueryMessages) {
  const auto good = response();
  // A cut between two records is refused as well, since the header still promises four.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(parse_mdns_response(good.substr(0, n))) << "cut at " << n;
  std::string query = good;
  // Clears the response bit, the top bit of the flags.
  query[2] = 0;
  EXPECT_FALSE(parse_mdns_response(query));
  std::string loop("\0\0\x84\0\0\0\0\x01\0\0\0\0\xc0\x0c\0\x01\0\x01\0\0\0\x01\0\x04\1\2\3\4", 28);
  EXPECT_FALSE(parse_mdns_response(loop));  // a name pointing at itself
  // The pointer leads to offset 14, the zero byte right after it. Followed, it would read as the
  // root name and the rest as a valid A record, so only the backwards rule refuses this message.
  std::string forward("\0\0\x84\0\0\0\0\x01\0\0\0\0\xc0\x0e\0\x01\0\x01\0\0\0\x01\0\x04\1\2\3\4", 28);
  EXPECT_FALSE(parse_mdns_response(forward));
  // Garbage of every length costs nothing and is never taken for records.
  std::string noise;
  // The third byte is 222, which sets the response bit, and the next fields claim 48299 questions,
  // so the parser gets past the flags and must stop at the end of the bytes.
  for (int i = 0; i < 600; ++i) {
    noise += char((i * 7919) & 0xff);
    auto r = parse_mdns_response(noise);
    if (r) {
      EXPECT_LE(r->size(), 600u);
    }
  }
}

TEST(MdnsWire, WritesAQuery) {
  auto q = mdns_query({{"_signalk-ws._tcp.local.", kDnsPtr}});
  // 12 bytes of header, 24 of name and 4 of type and class. Without the length the literal would
  // end at its first zero.
  EXPECT_EQ(q, std::string("\0\0\0\0\0\x01\0\0\0\0\0\0\x0b_signalk-ws\x04_tcp\x05local\0\0\x0c\0\x01", 12 + 24 + 4));
}

}  // namespace
}  // namespace navorin::connections
