// The device's Wi-Fi through NetworkManager's nmcli. Connection profiles are addressed by UUID;
// a password reaches nmcli only through a private passwd-file, never on a command line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace navorin::device {

struct NmcliFailure {
  std::string message;
  std::optional<std::string> detail;
};

template <typename T>
using NmcliResult = std::variant<T, NmcliFailure>;
struct Done {};

struct WifiNetwork {
  std::string ssid;
  std::uint8_t signal = 0;
  std::string security;
  bool secure = false, supported = false, saved = false, in_use = false;
};

struct WifiState {
  std::string device;
  bool enabled = false;
  std::optional<std::string> connected;
  std::vector<WifiNetwork> networks;
  bool scanning = false;
  std::optional<std::string> joining, error, detail;
};

// SSID → UUIDs of its saved profiles, in nmcli's order.
using SavedProfiles = std::map<std::string, std::vector<std::string>>;

NmcliResult<std::string> run_nmcli(const std::vector<std::string>& args);
std::vector<std::string> split_nmcli_fields(std::string_view line);
NmcliResult<std::optional<std::string>> wifi_device();
SavedProfiles saved_wifi_profiles();
std::optional<WifiState> scan_wifi(bool watch, bool rescan);
constexpr std::size_t kSsidLimit = 32;  // bytes, as the radio carries it
// Whether a text holds a control character (U+0000 to U+001F, U+007F to U+009F). Such a
// character in a name or address given to a program is cut at or misread there (a NUL ends it).
bool has_control_characters(std::string_view text);
// Why a name can't be a network's: empty, longer than 32 bytes, or holding a control
// character; none when it can.
std::optional<std::string> wifi_name_problem(const std::string& ssid);
// The password file's one line, escaped as nmcli reads it.
std::string passwd_file_line(const std::string& password);
// Removes password files that a join of an ended process (one killed outright) left behind.
void remove_leftover_wifi_files();
std::optional<NmcliFailure> connect_wifi(const std::string& ssid, const std::optional<WifiNetwork>& network,
                                         const std::optional<std::string>& password);
std::optional<NmcliFailure> forget_wifi(const std::string& ssid);
std::optional<NmcliFailure> set_wifi_radio(bool on);
std::string join_failure_text(const std::string& ssid, const std::string& message);
std::string wifi_state_json(const WifiState& s);

}  // namespace navorin::device
