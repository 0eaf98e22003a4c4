// Wi-Fi through a fake nmcli on PATH that records every argument vector and answers with
// nmcli's terse output (captured from NetworkManager 1.42, Debian bookworm).
#include "device/wifi.h"

#include "device/fake_commands_test.h"
#include "device/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

// kOld is the UUID of the profile saved before each test begins, kNew the one the fake's
// "connection add" reports. Which of the two is left in "profiles" afterwards tells whether a join
// replaced the old profile or rolled back.
constexpr const char* kOld = "5a6b2c1d-0e3f-4a5b-8c7d-9e0f1a2b3c4d";
constexpr const char* kNew = "7f0e9d8c-1b2a-4c3d-9e8f-0a1b2c3d4e5f";
constexpr const char* kPassword = "harbour-secret-1";

// The fake keeps its state in files under dir_: the script answers from them, so a test changes
// nmcli's replies by rewriting a file. Empty marker files such as "fail-up", "hang-up" and
// "echo-password" switch on a behaviour by merely existing.
class FakeNmcli : public FakeCommandsTest {
 protected:
  void SetUp() override {
    FakeCommandsTest::SetUp();
    // A fatal assertion in the base's SetUp only returns from that function, so without this check
    // the set-up would go on with a dir_ that may not be ready.
    if (HasFatalFailure()) return;
    fs::create_directories(dir_ / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    answer_file("devices", "wlan0:wifi:connected\np2p-dev-wlan0:wifi-p2p:disconnected\neth0:ethernet:unavailable\nlo:loopback:unmanaged\n");
    answer_file("radio", "enabled\n");
    // Eight rows that should make six networks: Harbour comes twice (72 in use, 80 not), one row
    // has an empty SSID, and Cafe:Bar has its colon escaped as terse output does.
    answer_file("list", "*:Harbour:72:WPA2\n :Cafe\\:Bar:40:--\n :Marina:55:WPA1 WPA2\n :Office:90:WPA2 802.1X\n :Old:20:WEP\n"
                " ::30:WPA2\n :Harbour:80:WPA2\n :Sae:35:WPA3\n");
    // The Ethernet profile is there to be left alone: it must neither count as a saved Wi-Fi
    // network nor vanish when a Wi-Fi profile is deleted.
    answer_file("profiles", std::string(kOld) + ":802-11-wireless\n0d1c2b3a-4f5e-6d7c-8b9a-a0b1c2d3e4f5:802-3-ethernet\n");
    answer_file(std::string("ssid-") + kOld, "Harbour\n");
    // With IFS set to '|', "$*" joins the arguments with bars, so each case pattern matches a
    // whole argument vector and shows where one argument ends. In the hanging branch the pid file
    // is written aside and then renamed, so a reader never finds it half written, and exec keeps
    // that same pid for the sleep.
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
     if [ -e "$D/hang-up" ]; then echo $$ > "$D/nmcli-pid.part"; /bin/mv "$D/nmcli-pid.part" "$D/nmcli-pid"; exec /bin/sleep 60; fi
     if [ -e "$D/echo-password" ]; then echo "Error: bad secret in ${10}: $(/bin/cat "${10}")" >&2; exit 4; fi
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
  // The environment belongs to the whole test process, so the variable is taken out before a later
  // test could see a path in this test's folder.
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    FakeCommandsTest::TearDown();
  }
  // A file that doesn't exist reads as an empty string. Tests rely on this: an empty "log" means
  // the fake was never run.
  std::string get(const std::string& name) {
    std::ifstream f(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // One entry per nmcli call, in call order, with its arguments joined by '|'.
  std::vector<std::string> log() {
    std::stringstream s(get("log"));
    std::vector<std::string> out;
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
  }
};

// NetworkManager's reading of a passwd-file line, written from its documented rules and
// independent of the writer: the text after the first ':' or '=', leading ASCII white space
// skipped, C-style backslash escapes (up to three octal digits, \b \f \n \r \t \v, any other
// character taken literally, a lone trailing backslash dropped), and trailing white space
// after the last escape dropped.
std::string read_like_nmcli(const std::string& file) {
  const std::string line = file.substr(0, file.find_first_of("\r\n"));
  // Only the first separator counts, so a ':' inside the password stays part of it. With no
  // separator at all, npos + 1 wraps to 0 and the whole line is the value.
  std::string v = line.substr(line.find_first_of(":=") + 1);
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  std::size_t i = 0;
  while (i < v.size() && space(v[i])) ++i;
  std::string out;
  std::size_t keep = 0;  // the value's length up to its last escaped character
  while (i < v.size()) {
    if (v[i] != '\\') {
      out += v[i++];
      continue;
    }
    // A backslash with nothing after it ends the loop and adds nothing to the value.
    if (++i == v.size()) break;
    char c = v[i++];
    if (c >= '0' && c <= '9') {
      unsigned value = static_cast<unsigned>(c - '0');
      // At most two more digits are taken. An unescaped "\0123" would give 0, then 1, then 1 * 8 +
      // 2 = 10, a line feed, with the "3" left as plain text; that is why the writer has to escape
      // backslashes.
      for (int k = 0; k < 2 && i < v.size() && v[i] >= '0' && v[i] <= '7'; ++k) value = value * 8 + static_cast<unsigned>(v[i++] - '0');
      c = static_cast<char>(value & 0xFF);
    } else {
      switch (c) {
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'v': c = '\v'; break;
        default: break;
      }
    }
    out += c;
    keep = out.size();
  }
  while (out.size() > keep && space(out.back())) out.pop_back();
  return out;
}

// The reader is first checked against fixed lines, then used to judge passwd_file_line. Without
// the first part, a mistake shared by reader and writer could cancel out in the round trip.
TEST(NmcliPasswordFile, TheReaderSeesThePasswordAsTyped) {
  // The reader above, on lines as NetworkManager's own examples write them.
  EXPECT_EQ(read_like_nmcli("wifi.psk:tajne heslo\n"), "tajne heslo");
  EXPECT_EQ(read_like_nmcli("wifi.psk:  padded  \n"), "padded");
  EXPECT_EQ(read_like_nmcli("wifi.psk:a\\\\b\\ \n"), "a\\b ");
  for (const std::string p : {"  harbour secret  ", "back\\slash\\\\twice", "ends in a backslash\\", "\\0123 looks octal",
                              "\\n not a line break", "\ttabs at both ends\t", " \\ ", "plain-password", "\xC3\xA9t\xC3\xA9 \xE2\x9B\xB5 "}) {
    const auto line = passwd_file_line(p);
    EXPECT_EQ(line.rfind("802-11-wireless-security.psk:", 0), 0u);
    // The first line break must be the last character: one any earlier would cut the password
    // there, as only one line is read.
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 1) << line;
    EXPECT_EQ(read_like_nmcli(line), p) << line;
  }
}

TEST(NmcliFields, Split) {
  EXPECT_EQ(split_nmcli_fields("Cafe\\:Bar:WPA2"), (std::vector<std::string>{"Cafe:Bar", "WPA2"}));
  // An empty line is one empty field, not no fields.
  EXPECT_EQ(split_nmcli_fields(""), std::vector<std::string>{""});
  EXPECT_EQ(split_nmcli_fields("a\\\\b:\\"), (std::vector<std::string>{"a\\b", ""}));
  // The general message says nothing the heading doesn't, so it is left out; a specific one is
  // added after the heading.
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
  // nmcli's "--" for a network without security comes out as an empty text, and such a network
  // still counts as supported.
  EXPECT_EQ(s->networks[3].security, "");
  EXPECT_TRUE(s->networks[3].supported);
  EXPECT_FALSE(s->networks[1].supported);  // 802.1X
  EXPECT_FALSE(s->networks[5].supported);  // WEP
  EXPECT_EQ(wifi_state_json(*s).rfind(
                R"({"device":"wlan0","enabled":true,"connected":"Harbour","networks":[{"ssid":"Harbour","signal":72,"security":"WPA2","secure":true,"supported":true,"saved":true,"in_use":true},)",
                0),
            0u);
  const auto calls = log();
  // Two calls come before the rescan, which names wlan0 and so can only follow the query that
  // finds the device.
  EXPECT_EQ(calls[2], "device|wifi|rescan|ifname|wlan0");

  // A Wi-Fi interface that NetworkManager doesn't manage counts as no device, so there is no state
  // at all. A radio that is off still gives a state, with enabled false and no networks, even
  // though the fake's list file still has its rows.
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
  // The values follow WifiNetwork's field order: ssid, signal, security, then secure, supported,
  // saved and in_use.
  WifiNetwork harbour{"Harbour", 72, "WPA2", true, true, true, true};
  answer_file("fail-up", "");
  auto failed = connect_wifi("Harbour", harbour, std::string(kPassword));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "The password wasn't accepted. Check it and try again.");
  // The old profile is still there, the new one is gone, and so is the password file.
  EXPECT_EQ(get("profiles"), std::string(kOld) + ":802-11-wireless\n0d1c2b3a-4f5e-6d7c-8b9a-a0b1c2d3e4f5:802-3-ethernet\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
  // The fake copies the password file and its modes before it looks at "fail-up", so the failed
  // join can be checked for them too, although the file itself is gone by now.
  EXPECT_EQ(get("seen-password"), std::string("802-11-wireless-security.psk:") + kPassword + "\n");
  EXPECT_EQ(get("seen-mode"), "600\n");
  EXPECT_EQ(get("seen-folder-mode"), "700\n");

  fs::remove(dir_ / "fail-up");
  EXPECT_FALSE(connect_wifi("Harbour", harbour, std::string(kPassword)));
  // The order follows from the fake: "add" appends kNew at the end, then deleting kOld takes out
  // the first line, which leaves the Ethernet profile before kNew.
  EXPECT_EQ(get("profiles"), std::string("0d1c2b3a-4f5e-6d7c-8b9a-a0b1c2d3e4f5:802-3-ethernet\n") + kNew + ":802-11-wireless\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
  const auto calls = log();
  // The log holds every argument vector of both joins, so this covers the failed attempt as well
  // as the good one.
  for (const auto& c : calls) EXPECT_EQ(c.find(kPassword), std::string::npos) << c;
  const std::string add = "connection|add|type|wifi|con-name|Harbour|ifname|wlan0|ssid|Harbour|wifi-sec.key-mgmt|wpa-psk";
  EXPECT_NE(std::find(calls.begin(), calls.end(), add), calls.end());
  // The old profile was deleted by UUID only after the new one came up.
  auto up = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& c) { return c.find("passwd-file") != std::string::npos; });
  auto del = std::find(calls.begin(), calls.end(), std::string("connection|delete|uuid|") + kOld);
  ASSERT_NE(del, calls.end());
  // Turns the reverse iterator into a forward index. With 10 calls and the last passwd-file call
  // at index 7, up is rbegin() + 2, rend() - up is 8, and 8 - 1 gives 7.
  EXPECT_GT(del - calls.begin(), calls.rend() - up - 1);
}

TEST_F(FakeNmcli, APasswordWithEdgeSpacesAndBackslashesReachesNmcliAsTyped) {
  WifiNetwork harbour{"Harbour", 72, "WPA2", true, true, true, true};
  // Each part is something a raw line would lose: the leading spaces would be skipped, "\b" would
  // read as a backspace, and the final space needs its own escape beside a real backslash.
  const std::string typed = "  sea\\breeze \\ ";
  EXPECT_FALSE(connect_wifi("Harbour", harbour, typed));
  const auto seen = get("seen-password");
  EXPECT_NE(seen, std::string("802-11-wireless-security.psk:") + typed + "\n");
  EXPECT_EQ(read_like_nmcli(seen), typed) << seen;
}

TEST_F(FakeNmcli, ThePasswordNeverShowsInWhatNmcliSays) {
  WifiNetwork harbour{"Harbour", 72, "WPA2", true, true, true, true};
  // Makes the fake quote the entire password file in its error text, so the password does come
  // back through stderr and has to be taken out of the detail.
  answer_file("echo-password", "");
  for (const std::string& p : {std::string(kPassword), std::string("back\\slash and space "), std::string("password")}) {
    auto f = connect_wifi("Harbour", harbour, p);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->detail);
    EXPECT_NE(f->detail->find("Error: bad secret"), std::string::npos) << *f->detail;
    // Searched without its edge spaces, since a leak that had merely lost the last space would not
    // match the full text. For the password "password" the message check below also rules out the
    // app's own sentence about a password that wasn't accepted.
    EXPECT_EQ(f->detail->find(trimmed(p)), std::string::npos) << *f->detail;
    EXPECT_EQ(f->message.find(trimmed(p)), std::string::npos);
  }
  for (const auto& c : log()) EXPECT_EQ(c.find(kPassword), std::string::npos) << c;
}

TEST_F(FakeNmcli, LongNamesAreRefusedAndWhatNmcliPrintsIsBounded) {
  const std::string huge(200 * 1024, 'A');
  // 33 bytes is one over the limit; the huge name shows that length is checked before nmcli is
  // run.
  for (const std::string& ssid : {std::string(33, 'x'), huge}) {
    auto f = connect_wifi(ssid, std::nullopt, std::string(kPassword));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "A Wi-Fi network name has at most 32 bytes.");
    EXPECT_FALSE(f->detail);
  }
  EXPECT_EQ(wifi_name_problem(std::string(32, 'x')), std::nullopt);
  EXPECT_TRUE(get("log").empty());  // nothing was asked of nmcli

  // A 200 kB name in the list is not a network in range; a long security text is cut.
  answer_file("list", "*:Harbour:72:WPA2 " + std::string(300, 'Z') + "\n :" + huge + ":90:WPA2\n :" +
                          std::string(32, 'n') + ":50:WPA2\n");
  auto s = scan_wifi(true, false);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->networks.size(), 2u);
  EXPECT_EQ(s->networks[1].ssid, std::string(32, 'n'));
  // The three bytes above 64 leave room for an ellipsis, which takes three bytes in UTF-8.
  EXPECT_LE(s->networks[0].security.size(), 64u + 3);
  EXPECT_EQ(s->networks[0].security.rfind("WPA2 ZZZ", 0), 0u);
  EXPECT_LT(wifi_state_json(*s).size(), 1000u);

  // An interface name longer than Linux allows is not used (it would name another when cut).
  answer_file("devices", std::string(16, 'w') + ":wifi:connected\n");
  // Linux allows 15 bytes for an interface name, as its 16-byte field includes the closing NUL;
  // the 16 letters here are one too many.
  EXPECT_FALSE(scan_wifi(true, false));

  // nmcli's error words are cut to a few hundred bytes.
  answer_file("devices", "wlan0:wifi:connected\n");
  answer_file("bin/nmcli", "#!/bin/sh\n/usr/bin/head -c 300000 /dev/zero | /usr/bin/tr '\\0' e >&2; exit 1\n");
  auto radio = set_wifi_radio(true);
  ASSERT_TRUE(radio && radio->detail);
  EXPECT_LE(radio->detail->size(), kShownTextLimit + 3);
  // U+2026 is three bytes in UTF-8, so the last three bytes are the whole mark.
  EXPECT_EQ(radio->detail->substr(radio->detail->size() - 3), "\u2026");
}

// Under qemu-user (the arm64 tests), which has no PR_SET_CHILD_SUBREAPER, the orphan goes to
// init instead: there it has ended once it is gone or a zombie.
bool ended_as_orphan(pid_t pid) {
  // The file can't be opened once the process is gone, which leaves s empty.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or ')', so the last ')' is
  // the one to count from. In "123 (sleep) Z 1" the state letter is two characters after it.
  const auto close = s.rfind(')');
  return s.empty() || (close != std::string::npos && close + 2 < s.size() && s[close + 2] == 'Z');
}

TEST_F(FakeNmcli, AJoinKilledOutrightLeavesNoNmcliAndItsFileGoesAtTheNextStart) {
  // This test adopts what the killed process leaves, so it can see how nmcli ends.
  const bool reaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  answer_file("hang-up", "");
  const pid_t core = ::fork();
  // The child leaves with _exit so that it never returns into the test: it would otherwise run the
  // rest of the checks and the fixture's TearDown on the parent's folder.
  if (core == 0) {
    (void)connect_wifi("Harbour", WifiNetwork{"Harbour", 72, "WPA2", true, true, true, true}, std::string(kPassword));
    ::_exit(0);
  }
  ASSERT_GT(core, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The rename in the script makes the file's existence enough: once it is there, the pid in it is
  // complete.
  while (!fs::exists(dir_ / "nmcli-pid") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const pid_t nmcli = static_cast<pid_t>(std::atoi(get("nmcli-pid").c_str()));
  ::kill(core, SIGKILL);
  // core has to be reaped before the clean-up is tried. Until then it is a zombie whose pid still
  // exists, and the leftover file carries that pid in its name.
  int status = 0;
  ::waitpid(core, &status, 0);
  // Checked only now, so that a missing pid file doesn't leave core running. The calls below need
  // a real pid: to kill and waitpid, 0 means the caller's process group.
  ASSERT_GT(nmcli, 0);

  bool ended = false;
  while (std::chrono::steady_clock::now() < until + std::chrono::seconds(5)) {
    // As subreaper this process becomes the orphan's parent, so waitpid with WNOHANG gives 0 while
    // nmcli runs and its pid once it has ended.
    if (reaper ? ::waitpid(nmcli, &status, WNOHANG) == nmcli : ended_as_orphan(nmcli)) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The fake would sleep on for up to 60 seconds, so it is ended here before the failure is
  // reported.
  if (!ended) {
    ::kill(nmcli, SIGKILL);
    if (reaper) ::waitpid(nmcli, &status, 0);
  }
  if (reaper) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(ended) << "nmcli outlived the process that ran it";

  // The password file is still there: the killed process had no chance to remove it.
  std::vector<fs::path> left;
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "run"))
    if (e.is_regular_file()) left.push_back(e.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].filename(), "navorin-wifi-" + std::to_string(core));
  // One of a process still running, and files of other names, are left alone.
  const auto live = dir_ / "run" / ("navorin-wifi-" + std::to_string(::getppid()));
  answer_file("run/" + live.filename().string(), "802-11-wireless-security.psk:x\n");
  // Has the prefix but no pid after it, so it must not be taken for a password file.
  answer_file("run/navorin-wifi-notes", "mine");
  remove_leftover_wifi_files();
  EXPECT_FALSE(fs::exists(left[0]));
  // The folder that held the file goes with it.
  EXPECT_FALSE(fs::exists(left[0].parent_path()));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(dir_ / "run" / "navorin-wifi-notes"));
}

TEST_F(FakeNmcli, JoinChecksAndOtherPaths) {
  WifiNetwork sae{"Sae", 35, "WPA3", true, true, false, false};
  EXPECT_EQ(connect_wifi("Sae", sae, std::string("short")).value().message, "A Wi-Fi password has 8 to 63 characters.");
  // 64 characters are taken only as a raw key in hexadecimal. 'g' is no hex digit, so this is
  // refused as a password that is too long, while 64 times 'a' passes below.
  EXPECT_EQ(connect_wifi("Sae", sae, std::string(64, 'g')).value().message, "A Wi-Fi password has 8 to 63 characters.");
  EXPECT_EQ(connect_wifi("Sae", sae, std::string("line\nbreak!")).value().message, "A Wi-Fi password can't have line breaks.");
  EXPECT_FALSE(connect_wifi("Sae", sae, std::string(64, 'a')));  // a raw key
  auto calls = log();
  // WPA3 asks for key management "sae", where the WPA2 network above got "wpa-psk".
  EXPECT_NE(std::find(calls.begin(), calls.end(), "connection|add|type|wifi|con-name|Sae|ifname|wlan0|ssid|Sae|wifi-sec.key-mgmt|sae"), calls.end());

  // The two flags left out stay false, so this network isn't saved, and without a password there
  // is nothing to join it with.
  EXPECT_EQ(connect_wifi("Marina", WifiNetwork{"Marina", 55, "WPA1 WPA2", true, true}, std::nullopt).value().message,
            "This network needs its password.");
  // A saved network is joined through its profile, by UUID.
  EXPECT_FALSE(connect_wifi("Harbour", std::nullopt, std::nullopt));
  // No passwd-file here: the saved profile is brought up as it is.
  EXPECT_EQ(log().back(), std::string("-w|30|connection|up|uuid|") + kOld + "|ifname|wlan0");
  // An open network is joined by name through "device wifi connect", which the fake refuses. The
  // message is chosen from nmcli's words, so it speaks of a password even for this network.
  auto open = connect_wifi("Cafe:Bar", WifiNetwork{"Cafe:Bar", 40, "", false, true}, std::nullopt);
  ASSERT_TRUE(open);
  EXPECT_EQ(join_failure_text("Cafe:Bar", open->message), "Couldn't join \u201C" "Cafe:Bar\u201D. The password wasn't accepted. Check it and try again.");
  EXPECT_EQ(open->detail.value_or(""), "Error: Connection activation failed: (7) Secrets were required, but not provided.");

  auto radio = set_wifi_radio(false);
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->message, "This device doesn't let the app change Wi-Fi.");
  // Forgetting a network that has no saved profile is not a failure.
  EXPECT_FALSE(forget_wifi("Nowhere"));
  EXPECT_FALSE(forget_wifi("Harbour"));
  EXPECT_EQ(log().back(), std::string("connection|delete|uuid|") + kOld);

  // With the program gone, a join reports a failure of its own kind and a scan gives no state.
  fs::remove(dir_ / "bin" / "nmcli");
  auto gone = connect_wifi("Harbour", std::nullopt, std::nullopt);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->message, "Wi-Fi can't be set up here.");
  EXPECT_EQ(gone->detail.value_or(""), "nmcli isn't installed on this device");
  EXPECT_FALSE(scan_wifi(true, false));
}

}  // namespace
}  // namespace navorin::device
