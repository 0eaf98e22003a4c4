/*
 * Checks the connection list and the link plan through their public functions, on small JSON lists
 * built in each test. The helper ids reduces a list to its identifiers, so that order can be
 * compared in one line. Refusals are compared with their full text, so a change of wording in
 * links.cpp has to be made here too. The last test also covers the network gate and the
 * recognition of loopback hosts.
 */
#include <gtest/gtest.h>

#include "connections/connections.h"

namespace navorin::connections {
namespace {

// The port is an int so that out-of-range values such as 70000 and -1 can be put in, which a
// 16-bit parameter would change on the way.
Json tcp(const char* id, int port = 10110) {
  return Json{{"type", "nmea0183_tcp"}, {"id", id}, {"host", "gw"}, {"port", port}};
}

// An unusable entry shows as "?", so it still takes its place in the compared order.
std::vector<std::string> ids(const Json& list) {
  std::vector<std::string> out;
  for (auto& e : list) out.push_back(connection_identifier(parse_connection(e)).value_or("?"));
  return out;
}

TEST(ConnectionList, ParsingAndTheEffectiveList) {
  // The four unusable cases: no port, a port above 65535, a negative port, and an unknown type
  // despite a valid port.
  EXPECT_TRUE(std::holds_alternative<Unusable>(parse_connection(Json{{"type", "nmea0183_tcp"}, {"id", "c1"}, {"host", "gw"}})));
  EXPECT_TRUE(std::holds_alternative<Unusable>(parse_connection(tcp("c1", 70000))));
  EXPECT_TRUE(std::holds_alternative<Unusable>(parse_connection(tcp("c1", -1))));
  EXPECT_TRUE(std::holds_alternative<Unusable>(parse_connection(Json{{"type", "ftp"}, {"port", 1}})));
  // Also shows that the host is trimmed on reading, not just when an edit stores it.
  auto t = std::get<TcpGateway>(parse_connection(Json{{"type", "nmea2000_tcp"}, {"id", "c1"}, {"host", " gw "}, {"port", 1}, {"on", "no"}}));
  EXPECT_TRUE(t.on);  // not a flag: on
  EXPECT_TRUE(t.nmea2000);
  EXPECT_EQ(t.host, "gw");
  EXPECT_EQ(connection_label(t), "NMEA 2000 gateway");

  Json stored = Json::array({tcp("c1")});
  EXPECT_EQ(ids(effective_connection_list(&stored)), (std::vector<std::string>{"c1", "usb_gps", "gpsd"}));
  EXPECT_EQ(ids(effective_connection_list(nullptr)), (std::vector<std::string>{"usb_gps", "gpsd"}));
  // A stored gpsd stays first; only the missing usb_gps is appended.
  Json s2 = Json::array({Json{{"type", "gpsd"}}, tcp("c1")});
  EXPECT_EQ(ids(effective_connection_list(&s2)), (std::vector<std::string>{"gpsd", "c1", "usb_gps"}));
}

TEST(ConnectionList, AddPlacesAndNamesNewEntries) {
  Json def = effective_connection_list(nullptr);
  auto r = apply_connection_edit(def, EditAdd{" Boat ", std::string(" 10.0.0.5 "), 10110, 0});
  ASSERT_TRUE(r.list);
  EXPECT_EQ(ids(*r.list), (std::vector<std::string>{"c1", "usb_gps", "gpsd"}));
  // Compares the whole entry, so an extra or missing member fails too. Name and host have lost
  // their outer spaces.
  EXPECT_EQ((*r.list)[0], (Json{{"type", "nmea0183_tcp"}, {"id", "c1"}, {"host", "10.0.0.5"}, {"port", 10110}, {"on", true}, {"name", "Boat"}}));

  // A built-in entry between two gateways, and a gap in the ids: the new entry must take the free
  // c2 and go behind c3, the last entry that isn't built in.
  Json mixed = Json::array({tcp("c1"), Json{{"type", "usb_gps"}}, tcp("c3"), Json{{"type", "gpsd"}}});
  r = apply_connection_edit(mixed, EditAdd{"", std::nullopt, 2000, 1});
  EXPECT_EQ(ids(*r.list), (std::vector<std::string>{"c1", "usb_gps", "c3", "c2", "gpsd"}));
  EXPECT_EQ((*r.list)[3]["type"], "nmea2000_udp");

  // The cases cover a blank host, a missing Signal K host, and control characters in host and
  // name. The explicit lengths 22 and 5 are needed because a plain literal would end at the NUL.
  struct Case { EditAdd add; const char* refusal; } cases[] = {
      {{"", std::string("   "), 1, 0}, "Type the address of the device sending the data."},
      {{"", std::nullopt, 1, 2}, "Type the address of the device sending the data."},
      // A NUL would cut the address where it is resolved; no control character is taken.
      {{"", std::string("127.0.0.1\0evil.example", 22), 1, 0}, "An address can't contain control characters."},
      {{"", std::string("gw\tnext"), 1, 2}, "An address can't contain control characters."},
      {{"Bo\nat", std::string("gw"), 1, 0}, "A connection's name can't contain control characters."},
      {{std::string("Bo\0at", 5), std::nullopt, 1, 1}, "A connection's name can't contain control characters."},
  };
  for (auto& c : cases) EXPECT_EQ(apply_connection_edit(def, c.add).refusal, c.refusal);

  // Starts from the two built-ins, so 14 additions reach 16 and the next must be refused.
  Json full = def;
  while (full.size() < 16) full = *apply_connection_edit(full, EditAdd{"", std::string("h"), 1, 0}).list;
  EXPECT_EQ(apply_connection_edit(full, EditAdd{"", std::string("h"), 1, 0}).refusal,
            "That's as many connections as there can be.");
}

TEST(ConnectionList, SetMoveRemoveAndTheirRefusals) {
  Json list = Json::array({tcp("c1"), tcp("c2"), Json{{"type", "usb_gps"}}, Json{{"type", "gpsd"}}});
  // Sets every member at once. The blank name is stored as empty text, while a blank host is
  // refused further down.
  auto r = apply_connection_edit(list, EditSet{"c2", false, std::string(" gw2 "), 2000, std::string("  ")});
  ASSERT_TRUE(r.list);
  EXPECT_EQ((*r.list)[1]["host"], "gw2");
  EXPECT_EQ((*r.list)[1]["port"], 2000);
  EXPECT_EQ((*r.list)[1]["name"], "");
  EXPECT_EQ((*r.list)[1]["on"], false);

  // Turning USB off yields just the switch; no list comes back to be stored.
  r = apply_connection_edit(list, EditSet{"usb_gps", false, {}, {}, {}});
  EXPECT_EQ(r.usb_gps, false);
  EXPECT_FALSE(r.list);

  // From index 0 by 2 means index 2 of the finished list, which puts c1 between the two built-ins.
  EXPECT_EQ(ids(*apply_connection_edit(list, EditMove{"c1", 2}).list),
            (std::vector<std::string>{"c2", "usb_gps", "c1", "gpsd"}));
  const char* gone = "That connection isn't there any more.";
  // The control characters here lie beyond the ASCII range below 0x20: DEL (0x7F), and U+0085 as
  // its two UTF-8 bytes. The moves try both ends of the list.
  struct Case { ConnectionEdit edit; const char* refusal; } cases[] = {
      {EditSet{"c9", true, {}, {}, {}}, gone},
      {EditSet{"c1", {}, std::string(" "), {}, {}}, "Type the address of the device sending the data."},
      {EditSet{"c1", {}, std::string("gw\x7F"), {}, {}}, "An address can't contain control characters."},
      {EditSet{"c1", {}, {}, {}, std::string("Mast \xC2\x85head")}, "A connection's name can't contain control characters."},
      {EditMove{"c1", -1}, "It's already at the end."},
      {EditMove{"gpsd", 1}, "It's already at the end."},
      {EditMove{"c9", 1}, gone},
      {EditRemove{"gpsd"}, "A GPS found by itself can't be removed; turn it off instead."},
      {EditRemove{"usb_gps"}, "A GPS found by itself can't be removed; turn it off instead."},
      {EditRemove{"c9"}, gone},
  };
  for (auto& c : cases) EXPECT_EQ(apply_connection_edit(list, c.edit).refusal, c.refusal);
  EXPECT_EQ(ids(*apply_connection_edit(list, EditRemove{"c1"}).list), (std::vector<std::string>{"c2", "usb_gps", "gpsd"}));
}

TEST(ConnectionList, ViewShowsOnlyAllowedMembers) {
  // The first entry carries members that must not be shown, and c3 has no port, so five of the six
  // entries remain and c4 is at index 2 of the view.
  Json list = Json::array({
      Json{{"type", "signalk"}, {"id", "c1"}, {"host", "sk"}, {"port", 3000}, {"client_id", "abcdefgh1234"},
           {"cert_sha256", "00ff"}, {"token", "secret"}, {"whatever", 1}},
      Json{{"type", "signalk"}, {"id", "c2"}, {"host", "sk"}, {"port", 3000}, {"client_id", "abcde"}, {"on", false}},
      Json{{"type", "nmea0183_tcp"}, {"id", "c3"}, {"host", "gw"}},  // no port: left out
      tcp("c4"), Json{{"type", "usb_gps"}}, Json{{"type", "gpsd"}}});
  SignalkTokens tokens;
  // The key is the full client id of c1 alone, so c2 must come out without "approved".
  tokens.tokens["abcdefgh1234"] = "tok";
  StatusMap statuses;
  statuses["c4"].nmea2000 = true;
  auto v = build_connection_list(list, false, statuses, tokens);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0], (Json{{"type", "signalk"}, {"id", "c1"}, {"host", "sk"}, {"port", 3000}, {"label", "Signal K server"},
                        {"approved", true}, {"device_code", "abcdefgh"}, {"on", true}}));
  EXPECT_EQ(v[1]["device_code"], "abcde");
  EXPECT_FALSE(v[1].contains("approved"));
  EXPECT_EQ(v[1]["on"], false);
  // c4 is configured as NMEA 0183 and has no name, so the reported status decides its label.
  EXPECT_EQ(v[2]["label"], "NMEA 2000 gateway");
  // Off because of the false passed to the view; the stored entry says nothing about it. gpsd is
  // on regardless.
  EXPECT_EQ(v[3], (Json{{"type", "usb_gps"}, {"id", "usb_gps"}, {"label", "USB GPS or AIS receiver"}, {"on", false}}));
  EXPECT_EQ(v[4]["on"], true);
  for (auto& e : v) EXPECT_EQ(e.dump().find("secret"), std::string::npos);
}

// The order of the calls matters, since each new id takes the next source number from the shared
// registry.
TEST(ConnectionList, Ranks) {
  Json list = Json::array({tcp("c1"), Json{{"type", "usb_gps"}}, Json{{"type", "gpsd"}}});
  SourceRegistry reg;
  auto a = connection_rank(reg, list, "c1");
  EXPECT_EQ(a.source, 1);
  EXPECT_EQ(a.preference, 1);
  // usb_gps is at index 1, hence preference 2 for a receiver below it.
  EXPECT_EQ(connection_rank(reg, list, "usb_gps/ttyACM0").preference, 2);
  EXPECT_EQ(connection_rank(reg, list, "manual").preference, 0);
  EXPECT_EQ(connection_rank(reg, list, "nope").preference, 255);
  EXPECT_EQ(connection_rank(reg, list, "c1").source, 1);
  // c1, usb_gps/ttyACM0 and manual took 1 to 3, so "nope" got 4 when it was first asked about,
  // though it isn't in the list. Asking again for c1 or "nope" gives no new number.
  EXPECT_EQ(connection_rank(reg, list, "nope").source, 4);
  // x0 gets 5 and x250 gets 255; the ids after that stay at 255.
  for (int i = 0; i < 300; ++i) connection_rank(reg, list, "x" + std::to_string(i));
  EXPECT_EQ(reg.numbers["x299"], 255);
}

TEST(LinkPlan, BoatNetworkGate) {
  // One entry for each path: a remote gateway, one on this device, a UDP listener, and a gateway
  // that is off and must appear in neither map.
  Json list = Json::array({tcp("c1"), Json{{"type", "nmea0183_tcp"}, {"id", "c2"}, {"host", "localhost"}, {"port", 1}},
                           Json{{"type", "nmea0183_udp"}, {"id", "c3"}, {"port", 2}},
                           Json{{"type", "nmea0183_tcp"}, {"id", "c4"}, {"host", "gw"}, {"port", 1}, {"on", false}}});
  EXPECT_TRUE(plan_links(list, {false, "", std::vector<std::string>{}}).run.empty());
  // Before the first network check only the loopback gateway runs; c1 and c3 wait.
  auto p = plan_links(list, {true, "", std::nullopt});
  EXPECT_EQ(p.run.size(), 1u);
  EXPECT_TRUE(p.run.count("c2"));
  EXPECT_EQ(p.waiting.at("c1").text, "Checking which network this is\u2026");
  EXPECT_EQ(p.waiting.at("c3").address, "udp port 2");
  // With no boat network set and a finished check that found no Wi-Fi, the gate opens and all
  // three enabled links run.
  p = plan_links(list, {true, "", std::vector<std::string>{}});
  EXPECT_EQ(p.run.size(), 3u);
  EXPECT_EQ(p.run.at("c1").status_kind, "network");
  p = plan_links(list, {true, "Blue", std::vector<std::string>{"Cafe"}});
  EXPECT_EQ(p.waiting.at("c1").text, "Waiting to connect to \u201cBlue\u201d");
  EXPECT_EQ(p.waiting.at("c1").address, "tcp://gw:10110");
  // Differs from the case above just in that some Wi-Fi is joined, which is enough to hold the
  // links back.
  p = plan_links(list, {true, "", std::vector<std::string>{"Cafe"}});
  EXPECT_EQ(p.waiting.at("c1").text, "Waiting to connect to your boat network");
  EXPECT_TRUE(plan_links(list, {true, "Blue", std::vector<std::string>{"Blue"}}).waiting.empty());
  EXPECT_TRUE(is_loopback_host("LocalHost"));
  EXPECT_TRUE(is_loopback_host("127.1.2.3"));
  // Beginning with "127." isn't enough: the name has to be a numeric address.
  EXPECT_FALSE(is_loopback_host("127.example.com"));
}

}  // namespace
}  // namespace navorin::connections
