// Wi-Fi through a fake nmcli on PATH that records every argument vector and answers with
// nmcli's terse output (captured from NetworkManager 1.42, Debian bookworm).
#include "device/wifi.h"

#include "device/fake_commands_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "5a6b2c1d-0e3f-4a5b-8c7d-9e0f1a2b3c4d";
constexpr const char* kNew = "7f0e9d8c-1b2a-4c3d-9e8f-0a1b2c3d4e5f";
constexpr const char* kPassword = "harbour-secret-1";

class FakeNmcli : public FakeCommandsTest {
 protected:
  void SetUp() override {
    FakeCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(dir_ / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    answer_file("devices", "wlan0:wifi:connected\np2p-dev-wlan0:wifi-p2p:disconnected\neth0:ethernet:unavailable\nlo:loopback:unmanaged\n");
    answer_file("radio", "enabled\n");
    answer_file("list", "*:Harbour:72:WPA2\n :Cafe\\:Bar:40:--\n :Marina:55:WPA1 WPA2\n :Office:90:WPA2 802.1X\n :Old:20:WEP\n"
                " ::30:WPA2\n :Harbour:80:WPA2\n :Sae:35:WPA3\n");
    answer_file("profiles", std::string(kOld) + ":802-11-wireless\n0d1c2b3a-4f5e-6d7c-8b9a-a0b1c2d3e4f5:802-3-ethernet\n");
    answer_file(std::string("ssid-") + kOld, "Harbour\n");
    std::string script = R"sh(#!/bin/sh
D=')sh" + dir_.string() + R"sh('
IFS='|'
printf '%s\n' "$*" >> "$D/log"
case "$*" in
  '-t|-f|DEVICE,TYPE,STATE|device') /bin/cat "$D/devices";;
  '-t|radio|wifi') /bin/cat "$D/radio";;
  '-t|-f|IN-USE,SSID,SIGNAL,SECURITY|device|wifi|list|ifname|wlan0|--rescan|no') /bin/cat "$D/list";;
  '-t|-f|UUID,TYPE|connection|show') /bin/cat "$D/profiles";;
  '-g|802-11-wireless.ssid|connection|show|uuid|'*) /bin/cat "$D/ssid-$6";;
  'connection|add|'*) printf '%s:802-11-wireless\n' ')sh" + kNew + R"sh(' >> "$D/profiles"; echo "$6" > "$D/ssid-)sh" + kNew + R"sh("
     echo "Connection '$6' ()sh" + kNew + R"sh() successfully added.";;
  'connection|delete|uuid|'*) /bin/grep -v "^$4:" "$D/profiles" > "$D/p2"; /bin/mv "$D/p2" "$D/profiles"
     echo "Connection successfully deleted.";;
  '-w|30|connection|up|uuid|'*'|passwd-file|'*)
     /bin/cat "${10}" > "$D/seen-password"; /usr/bin/stat -c '%a' "${10}" > "$D/seen-mode"
     /usr/bin/stat -c '%a' "$(/usr/bin/dirname "${10}")" > "$D/seen-folder-mode"
     if [ -e "$D/fail-up" ]; then
       echo 'Error: Connection activation failed: Secrets were required, but not provided.' >&2; exit 4
     fi
     echo 'Connection successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/ActiveConnection/7)';;
  '-w|30|device|wifi|connect|Cafe:Bar|ifname|wlan0')
     echo "Error: Connection activation failed: (7) Secrets were required, but not provided." >&2; exit 4;;
  'radio|wifi|off') echo 'Error: Not authorized to control networking.' >&2; exit 1;;
  *) exit 0;;
esac
)sh";
    answer_file("bin/nmcli", script);
    ::chmod((dir_ / "bin" / "nmcli").c_str(), 0755);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    FakeCommandsTest::TearDown();
  }
  std::string get(const std::string& name) {
    std::ifstream f(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::vector<std::string> log() {
    std::stringstream s(get("log"));
    std::vector<std::string> out;
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
  }
};

TEST(NmcliFields, Split) {
  EXPECT_EQ(split_nmcli_fields("Cafe\\:Bar:WPA2"), (std::vector<std::string>{"Cafe:Bar", "WPA2"}));
  EXPECT_EQ(split_nmcli_fields(""), std::vector<std::string>{""});
  EXPECT_EQ(split_nmcli_fields("a\\\\b:\\"), (std::vector<std::string>{"a\\b", ""}));
  EXPECT_EQ(join_failure_text("Harbour", "Couldn't connect."), "Couldn't join \u201CHarbour\u201D.");
  EXPECT_EQ(join_failure_text("Harbour", "That network isn't in range any more."),
            "Couldn't join \u201CHarbour\u201D. That network isn't in range any more.");
}

TEST_F(FakeNmcli, Scan) {
  auto s = scan_wifi(true, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->device, "wlan0");
  EXPECT_EQ(s->connected.value_or(""), "Harbour");
  std::vector<std::string> order;
  for (const auto& n : s->networks) order.push_back(n.ssid);
  // Harbour in use first (its in-use line is kept over the stronger duplicate), then by signal.
  EXPECT_EQ(order, (std::vector<std::string>{"Harbour", "Office", "Marina", "Cafe:Bar", "Sae", "Old"}));
  const auto& h = s->networks[0];
  EXPECT_EQ(h.signal, 72);
  EXPECT_TRUE(h.in_use && h.secure && h.supported && h.saved);
  EXPECT_EQ(s->networks[3].security, "");
  EXPECT_TRUE(s->networks[3].supported);
  EXPECT_FALSE(s->networks[1].supported);  // 802.1X
  EXPECT_FALSE(s->networks[5].supported);  // WEP
  EXPECT_EQ(wifi_state_json(*s).rfind(
                R"({"device":"wlan0","enabled":true,"connected":"Harbour","networks":[{"ssid":"Harbour","signal":72,"security":"WPA2","secure":true,"supported":true,"saved":true,"in_use":true},)",
                0),
            0u);
  const auto calls = log();
  EXPECT_EQ(calls[2], "device|wifi|rescan|ifname|wlan0");

  answer_file("devices", "wlan1:wifi:unmanaged\n");
  EXPECT_FALSE(scan_wifi(false, false));
  answer_file("devices", "wlan0:wifi:connected\n");
  answer_file("radio", "disabled\n");
  auto off = scan_wifi(true, false);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->enabled);
  EXPECT_TRUE(off->networks.empty());
}

TEST_F(FakeNmcli, JoinKeepsTheWorkingProfileUntilTheNewOneConnects) {
  WifiNetwork harbour{"Harbour", 72, "WPA2", true, true, true, true};
  answer_file("fail-up", "");
  auto failed = connect_wifi("Harbour", harbour, std::string(kPassword));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "The password wasn't accepted. Check it and try again.");
  // The old profile is still there, the new one is gone, and so is the password file.
  EXPECT_EQ(get("profiles"), std::string(kOld) + ":802-11-wireless\n0d1c2b3a-4f5e-6d7c-8b9a-a0b1c2d3e4f5:802-3-ethernet\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
  EXPECT_EQ(get("seen-password"), std::string("802-11-wireless-security.psk:") + kPassword + "\n");
  EXPECT_EQ(get("seen-mode"), "600\n");
  EXPECT_EQ(get("seen-folder-mode"), "700\n");

  fs::remove(dir_ / "fail-up");
  EXPECT_FALSE(connect_wifi("Harbour", harbour, std::string(kPassword)));
  EXPECT_EQ(get("profiles"), std::string("0d1c2b3a-4f5e-6d7c-8b9a-a0b1c2d3e4f5:802-3-ethernet\n") + kNew + ":802-11-wireless\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
  const auto calls = log();
  for (const auto& c : calls) EXPECT_EQ(c.find(kPassword), std::string::npos) << c;
  const std::string add = "connection|add|type|wifi|con-name|Harbour|ifname|wlan0|ssid|Harbour|wifi-sec.key-mgmt|wpa-psk";
  EXPECT_NE(std::find(calls.begin(), calls.end(), add), calls.end());
  // The old profile was deleted by UUID only after the new one came up.
  auto up = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& c) { return c.find("passwd-file") != std::string::npos; });
  auto del = std::find(calls.begin(), calls.end(), std::string("connection|delete|uuid|") + kOld);
  ASSERT_NE(del, calls.end());
  EXPECT_GT(del - calls.begin(), calls.rend() - up - 1);
}

TEST_F(FakeNmcli, JoinChecksAndOtherPaths) {
  WifiNetwork sae{"Sae", 35, "WPA3", true, true, false, false};
  EXPECT_EQ(connect_wifi("Sae", sae, std::string("short")).value().message, "A Wi-Fi password has 8 to 63 characters.");
  EXPECT_EQ(connect_wifi("Sae", sae, std::string(64, 'g')).value().message, "A Wi-Fi password has 8 to 63 characters.");
  EXPECT_EQ(connect_wifi("Sae", sae, std::string("line\nbreak!")).value().message, "A Wi-Fi password can't have line breaks.");
  EXPECT_FALSE(connect_wifi("Sae", sae, std::string(64, 'a')));  // a raw key
  auto calls = log();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "connection|add|type|wifi|con-name|Sae|ifname|wlan0|ssid|Sae|wifi-sec.key-mgmt|sae"), calls.end());

  EXPECT_EQ(connect_wifi("Marina", WifiNetwork{"Marina", 55, "WPA1 WPA2", true, true}, std::nullopt).value().message,
            "This network needs its password.");
  // A saved network is joined through its profile, by UUID.
  EXPECT_FALSE(connect_wifi("Harbour", std::nullopt, std::nullopt));
  EXPECT_EQ(log().back(), std::string("-w|30|connection|up|uuid|") + kOld + "|ifname|wlan0");
  auto open = connect_wifi("Cafe:Bar", WifiNetwork{"Cafe:Bar", 40, "", false, true}, std::nullopt);
  ASSERT_TRUE(open);
  EXPECT_EQ(join_failure_text("Cafe:Bar", open->message), "Couldn't join \u201C" "Cafe:Bar\u201D. The password wasn't accepted. Check it and try again.");
  EXPECT_EQ(open->detail.value_or(""), "Error: Connection activation failed: (7) Secrets were required, but not provided.");

  auto radio = set_wifi_radio(false);
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->message, "This device doesn't let the app change Wi-Fi.");
  EXPECT_FALSE(forget_wifi("Nowhere"));
  EXPECT_FALSE(forget_wifi("Harbour"));
  EXPECT_EQ(log().back(), std::string("connection|delete|uuid|") + kOld);

  fs::remove(dir_ / "bin" / "nmcli");
  auto gone = connect_wifi("Harbour", std::nullopt, std::nullopt);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->message, "Wi-Fi can't be set up here.");
  EXPECT_EQ(gone->detail.value_or(""), "nmcli isn't installed on this device");
  EXPECT_FALSE(scan_wifi(true, false));
}

}  // namespace
}  // namespace navorin::device
