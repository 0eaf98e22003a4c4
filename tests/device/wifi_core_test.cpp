// Wi-Fi and pictures through a running core with a fake nmcli on PATH: what the state document,
// the notices and the core's standard error show, and what a killed join leaves behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"
#include "../support/running_core.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "  Salty\\Dog 42  ";

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class DeviceCore : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/navorin-device-core-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    dir_ = t;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "run");
    std::ofstream(dir_ / "long-name") << std::string(200 * 1024, 'B');
    std::ofstream(dir_ / "bin" / "nmcli") << "#!/bin/sh\nD='" << dir_.string() << R"sh('
IFS='|'
printf '%s\n' "$*" >> "$D/nmcli.log"
case "$*" in
  '-t|-f|DEVICE,TYPE,STATE|device') echo 'wlan0:wifi:connected';;
  '-t|radio|wifi') echo enabled;;
  '-t|-f|UUID,TYPE|connection|show') [ -f "$D/profiles" ] && echo '7f0e9d8c-1b2a-4c3d-9e8f-0a1b2c3d4e5f:802-11-wireless';;
  '-g|802-11-wireless.ssid|connection|show|uuid|'*) echo 'Harbour';;
  '-t|-f|IN-USE,SSID,SIGNAL,SECURITY|device|wifi|list|ifname|wlan0|--rescan|no') echo '*:Harbour:72:WPA2';;
  '-t|-f|ACTIVE,SSID|device|wifi|list|--rescan|no') printf 'yes:%s\n' "$(/bin/cat "$D/long-name")";;
  'connection|add|'*) echo "Connection 'Harbour' (7f0e9d8c-1b2a-4c3d-9e8f-0a1b2c3d4e5f) successfully added.";;
  *'|passwd-file|'*) eval "f=\${$#}"; echo "psk $(/bin/cat "$f")"
     echo "Error: Connection activation failed: secret $(/bin/cat "$f") was refused" >&2; exit 4;;
  *) exit 0;;
esac
)sh";
    ::chmod((dir_ / "bin" / "nmcli").c_str(), 0755);
    std::ofstream(dir_ / "bin" / "lsblk") << "#!/bin/sh\necho '{\"blockdevices\":[]}'\n";
    ::chmod((dir_ / "bin" / "lsblk").c_str(), 0755);
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    // The core's standard error goes to a file for the test to read.
    std::fflush(stderr);
    saved_err_ = ::dup(2);
    const int f = ::open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(f, 2);
    ::close(f);
  }
  void TearDown() override {
    core_.stop();
    std::fflush(stderr);
    ::dup2(saved_err_, 2);
    ::close(saved_err_);
    ::setenv("PATH", old_path_.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    // SQLite may let go of its write-ahead log while the folder goes: a file gone first is no
    // failure of the test.
    std::error_code gone;
    fs::remove_all(dir_, gone);
  }
  void start() {
    ASSERT_TRUE(core_.start());
  }
  fs::path dir_;
  std::string old_path_;
  int saved_err_ = -1;
  navorin::testing::RunningCore core_;
};

TEST_F(DeviceCore, APasswordFileLeftByAKilledJoinGoesAtStart) {
  // The folder and file a join makes, of a process that has ended.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const auto folder = dir_ / "run" / "navorin-wifi-Ab12Cd";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  std::ofstream(folder / ("navorin-wifi-" + std::to_string(gone))) << "802-11-wireless-security.psk:secret\n";
  std::ofstream(dir_ / "run" / ("navorin-wifi-" + std::to_string(gone))) << "802-11-wireless-security.psk:secret\n";
  start();
  auto until = std::chrono::steady_clock::now() + 10s;
  while (!fs::is_empty(dir_ / "run") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
}

TEST_F(DeviceCore, TheWifiPasswordIsNeverShownAndLongNamesAreRefusedOrCut) {
  start();
  core_.send({{"cmd", "wifi_watch"}, {"on", true}});
  auto doc = core_.wait_for([](auto& d) { return d["wifi"].is_object() && !d["wifi"]["networks"].empty(); });
  ASSERT_TRUE(doc["wifi"].is_object()) << doc["wifi"].dump();

  // A refused command's words don't hold the password either.
  auto refused = core_.core().command(nlohmann::json{{"cmd", "wifi_connect"}, {"ssid", 7}, {"password", kPassword}}.dump());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text().find("Salty"), std::string::npos) << refused->text();

  core_.send({{"cmd", "wifi_connect"}, {"ssid", "Harbour"}, {"password", kPassword}});
  doc = core_.wait_for([](auto& d) { return d["wifi"].is_object() && d["wifi"]["error"].is_string() && d["wifi"]["joining"].is_null(); });
  ASSERT_TRUE(doc["wifi"]["error"].is_string()) << doc["wifi"].dump();
  EXPECT_EQ(doc["wifi"]["error"], "Couldn't join \u201CHarbour\u201D.");
  const auto detail = doc["wifi"]["detail"].get<std::string>();
  EXPECT_EQ(detail.rfind("Error: Connection activation failed: secret ", 0), 0u) << detail;
  EXPECT_NE(detail.find("\u2026"), std::string::npos) << detail;  // nmcli's echo of it, taken out
  const std::string text = core_.state_text();
  EXPECT_EQ(text.find("Salty"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));

  // A 200 kB name: refused with plain words, never echoed as the network being joined.
  const std::string huge(200 * 1024, 'A');
  core_.send({{"cmd", "wifi_connect"}, {"ssid", huge}, {"password", kPassword}});
  doc = core_.wait_for([](auto& d) { return d["wifi"]["error"] == "A Wi-Fi network name has at most 32 bytes."; });
  EXPECT_EQ(doc["wifi"]["error"], "A Wi-Fi network name has at most 32 bytes.");
  EXPECT_TRUE(doc["wifi"]["joining"].is_null());
  EXPECT_TRUE(doc["wifi"]["detail"].is_null());
  // Nor is a 200 kB name that nmcli says the device is on copied whole.
  doc = core_.wait_for([](auto& d) { return d["network"].dump().find("BBBB") != std::string::npos; });
  const auto final_text = core_.state_text();
  EXPECT_NE(final_text.find("BBBB"), std::string::npos);
  EXPECT_EQ(final_text.find(std::string(1000, 'B')), std::string::npos);
  EXPECT_EQ(final_text.find(std::string(1000, 'A')), std::string::npos);
  EXPECT_EQ(final_text.find("Salty"), std::string::npos);

  core_.stop();
  std::fflush(stderr);
  EXPECT_EQ(read(dir_ / "stderr").find("Salty"), std::string::npos);
  EXPECT_EQ(read(dir_ / "nmcli.log").find("Salty"), std::string::npos);
}

// A NUL cuts an argument where nmcli reads it: "Bo\0at" would join a network named "Bo". Names
// with control characters are refused where they are set, as the join and as the boat's network.
TEST_F(DeviceCore, WifiNamesWithControlCharactersAreRefused) {
  std::ofstream(dir_ / "long-name", std::ios::trunc) << "Bo\x01" "at";
  start();
  core_.send({{"cmd", "wifi_watch"}, {"on", true}});
  auto doc = core_.wait_for([](auto& d) { return d["wifi"].is_object() && !d["wifi"]["networks"].empty(); });
  ASSERT_TRUE(doc["wifi"].is_object()) << doc["wifi"].dump();
  for (const std::string& ssid : {std::string("Bo\0at", 5), std::string("Bo\nat"), std::string("Bo\x7F")}) {
    core_.send({{"cmd", "wifi_connect"}, {"ssid", ssid}, {"password", kPassword}});
    doc = core_.wait_for([](auto& d) { return d["wifi"]["error"] == "A Wi-Fi network name can't contain control characters."; });
    EXPECT_EQ(doc["wifi"]["error"], "A Wi-Fi network name can't contain control characters.") << ssid;
    EXPECT_TRUE(doc["wifi"]["joining"].is_null());
    // A later join that runs shows that the refused one had its chance to reach nmcli.
    core_.send({{"cmd", "wifi_connect"}, {"ssid", "Harbour"}, {"password", kPassword}});
    doc = core_.wait_for([](auto& d) { return d["wifi"]["error"] == "Couldn't join \u201CHarbour\u201D."; });
    EXPECT_EQ(doc["wifi"]["error"], "Couldn't join \u201CHarbour\u201D.");
  }
  EXPECT_EQ(read(dir_ / "nmcli.log").find("|Bo|"), std::string::npos) << read(dir_ / "nmcli.log");
  EXPECT_EQ(read(dir_ / "nmcli.log").find("Bo\n"), std::string::npos);

  // The device is on "Bo\x01at": it isn't kept as the boat's network, and the sailor is told.
  doc = core_.wait_for([](auto& d) { return d["network"]["wifi"].is_array() && !d["network"]["wifi"].empty(); });
  ASSERT_EQ(doc["network"]["wifi"], nlohmann::json::array({"Bo\x01" "at"}));
  core_.send({{"cmd", "boat_wifi_trust"}});
  doc = core_.wait_for([](auto& d) { return d["notice"].is_object(); });
  EXPECT_EQ(doc["notice"]["text"], "This Wi-Fi network can't be kept as the boat's: its name contains control characters.");
  EXPECT_EQ(doc["network"]["boat_wifi"], "");
}

TEST_F(DeviceCore, APictureFromAFifoIsRefusedWithoutHoldingAWorker) {
  start();
  core_.send({{"cmd", "settings_open"}, {"path", (dir_ / "settings.db").string()}});
  auto doc = core_.wait_for([](auto& d) { return d["pictures_dir"].is_string(); });
  ASSERT_TRUE(doc["pictures_dir"].is_string());
  const auto fifo = dir_ / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  core_.send({{"cmd", "picture_add"}, {"path", fifo.string()}});
  doc = core_.wait_for([](auto& d) {
    return d["notice"].is_object() && d["notice"]["text"] == "Couldn't use this picture: it isn't an ordinary file.";
  });
  // Should the job be waiting in the open for a writer, this lets it go so the core can stop.
  const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (w >= 0) ::close(w);
  ASSERT_TRUE(doc["notice"].is_object()) << doc["notice"].dump();
  EXPECT_EQ(doc["notice"]["text"], "Couldn't use this picture: it isn't an ordinary file.");
  EXPECT_TRUE(doc["picture_added"].is_null());
}

// Scanning, forgetting a saved network and the radio switch, as the Settings page sends them:
// each reaches nmcli with its own arguments.
TEST_F(DeviceCore, ScanForgetAndTheRadioReachNmcli) {
  std::ofstream(dir_ / "profiles") << "";
  start();
  core_.send({{"cmd", "wifi_watch"}, {"on", true}});
  core_.wait_for([](auto& d) { return d["wifi"].is_object() && !d["wifi"]["networks"].empty(); });
  auto logged = [&](const std::string& line) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (("\n" + read(dir_ / "nmcli.log")).find("\n" + line + "\n") != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  core_.send({{"cmd", "wifi_scan"}});
  EXPECT_TRUE(logged("device|wifi|rescan|ifname|wlan0")) << read(dir_ / "nmcli.log");
  core_.send({{"cmd", "wifi_forget"}, {"ssid", "Harbour"}});
  EXPECT_TRUE(logged("connection|delete|uuid|7f0e9d8c-1b2a-4c3d-9e8f-0a1b2c3d4e5f")) << read(dir_ / "nmcli.log");
  core_.send({{"cmd", "wifi_enable"}, {"on", false}});
  EXPECT_TRUE(logged("radio|wifi|off")) << read(dir_ / "nmcli.log");
}

}  // namespace
