/*
 * Pins down the network decision, the nmcli line parser, the fallback from nmcli to iwgetid and
 * the loopback check. No real program runs: FakeRunner supplies the output and records the calls,
 * so the tests can also check which programs were asked and in what order.
 */
#include <gtest/gtest.h>

#include "connections/trust.h"

namespace navorin::connections {
namespace {

using Names = std::vector<std::string>;

TEST(BoatNetworkTrust, WhichNetworkIsTheBoats) {
  struct Case {
    const char* boat;
    WifiNetworks on;
    bool trusted;
  } cases[] = {
      {"Sea Breeze", Names{"Sea Breeze"}, true},
      {"Sea Breeze", Names{"sea breeze"}, false},  // byte for byte
      {"Sea Breeze", Names{}, true},               // on a cable only
      {"Sea Breeze", Names{"Sea Breeze", "Cafe"}, false},
      {"Sea Breeze", Names{"Sea Breeze", "Sea Breeze"}, true},
      {"", Names{"Cafe"}, false},
      {"", Names{}, true},
      {"", std::nullopt, false},  // before the first check
      {"Sea Breeze", std::nullopt, false},
  };
  for (auto& c : cases) EXPECT_EQ(is_boat_network_trusted(c.boat, c.on), c.trusted) << c.boat;
}

// The doubled backslashes are C++ escapes: the parser sees one before the colon in Cafe\:Guest and
// must give back a plain colon. "YES" fails because the match is case-sensitive.
TEST(BoatNetworkTrust, ActiveNetworkOfAnNmcliLine) {
  struct Case {
    const char* line;
    std::optional<std::string> name;
  } cases[] = {
      {"yes:Sea Breeze", "Sea Breeze"}, {"yes:Cafe\\:Guest", "Cafe:Guest"}, {"no:Other", std::nullopt},
      {"yes:", std::nullopt},           {"yes:a:b", std::nullopt},          {"YES:Boat", std::nullopt},
      {"", std::nullopt},               {"yes:back\\\\slash", "back\\slash"},
  };
  for (auto& c : cases) EXPECT_EQ(active_ssid_of_line(c.line), c.name) << c.line;
}

// A runner that answers from a table and records what was asked.
struct FakeRunner {
  std::vector<std::pair<std::string, std::vector<std::string>>> asked;
  std::map<std::string, device::ProcessResult> answers;
  // The returned function holds a pointer to this object, so the FakeRunner must outlive it.
  // Answers are looked up at call time, so a test can change them between calls.
  ProgramRunner runner() {
    return [this](const std::string& p, const std::vector<std::string>& a) {
      asked.emplace_back(p, a);
      auto it = answers.find(p);
      // A program without an entry gets a default result, which stands for one that could not be
      // run.
      return it == answers.end() ? device::ProcessResult{} : it->second;
    };
  }
};

device::ProcessResult ran(int status, std::string out) {
  device::ProcessResult r;
  r.started = true;
  r.exit_status = status;
  r.out = std::move(out);
  return r;
}

TEST(BoatNetworkTrust, CurrentNetworksFromNmcliThenIwgetid) {
  FakeRunner f;
  // Covers a line ending in \r\n, a neighbouring repeat, an escaped colon and a last line without
  // a newline. The final Sea Breeze stays because Cafe:Guest stands between it and the earlier
  // one.
  f.answers["nmcli"] = ran(0, "no:Other\nyes:Sea Breeze\r\nyes:Sea Breeze\nyes:Cafe\\:Guest\nyes:Sea Breeze");
  f.answers["iwgetid"] = ran(0, "Never asked\n");
  EXPECT_EQ(current_wifi_ssid(f.runner()), (Names{"Sea Breeze", "Cafe:Guest", "Sea Breeze"}));
  ASSERT_EQ(f.asked.size(), 1u);  // nmcli answered: no second program
  EXPECT_EQ(f.asked[0].second, (Names{"-t", "-f", "ACTIVE,SSID", "device", "wifi", "list", "--rescan", "no"}));

  f.answers["nmcli"] = ran(0, "no:Other\n");  // nmcli's answer stands, even when empty
  EXPECT_EQ(current_wifi_ssid(f.runner()), Names{});

  // The output looks usable on purpose: with a failing exit status it must be ignored.
  f.answers["nmcli"] = ran(8, "yes:Stale\n");  // NetworkManager not running
  f.answers["iwgetid"] = ran(0, "  Harbour Wifi \n");
  // Forgets the earlier calls, so that the count below covers this check alone.
  f.asked.clear();
  EXPECT_EQ(current_wifi_ssid(f.runner()), Names{"Harbour Wifi"});
  ASSERT_EQ(f.asked.size(), 2u);
  EXPECT_EQ(f.asked[1], (std::pair<std::string, Names>{"iwgetid", {"-r"}}));

  // Blank output trims to nothing, and an empty name must not be listed as a network.
  f.answers["iwgetid"] = ran(0, " \n");
  EXPECT_EQ(current_wifi_ssid(f.runner()), Names{});
  f.answers.clear();  // neither program there
  EXPECT_EQ(current_wifi_ssid(f.runner()), Names{});
}

TEST(BoatNetworkTrust, HostsThatMeanThisDevice) {
  for (const char* yes : {"localhost", "LOCALHOST", "LocalHost", "127.0.0.1", "127.8.9.1", "127.255.255.255", "::1",
                          "0:0:0:0:0:0:0:1"})
    EXPECT_TRUE(is_loopback_host(yes)) << yes;
  // These are near misses: an IPv4 loopback written as a mapped IPv6 address, names one character
  // too long, a host name that merely starts with 127, a number above 255 and a bracketed address.
  for (const char* no : {"::ffff:127.0.0.1", "my-pc", "localhost.", "localhostt", "127.example.com", "127.0.0.256",
                         "128.0.0.1", "10.0.0.1", "", "::2", "[::1]"})
    EXPECT_FALSE(is_loopback_host(no)) << no;
}

}  // namespace
}  // namespace navorin::connections
