// Which network is the boat's: the Wi-Fi networks this device is on, checked with nmcli
// (iwgetid when nmcli can't answer), against the one network the user named. Network
// sources run, and searches look, only while the device is on it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"

namespace navorin::connections {

// Unknown (nothing) until the first check has finished: never trusted then.
using WifiNetworks = std::optional<std::vector<std::string>>;

// An empty boat name means "the boat has no Wi-Fi of its own": trusted only when on none.
// A named network: trusted when every joined network is exactly that name (or none is joined).
bool is_boat_network_trusted(std::string_view boat_wifi, const WifiNetworks& networks);

// The name in one line of `nmcli -t -f ACTIVE,SSID device wifi list`, when it is the active one.
std::optional<std::string> active_ssid_of_line(std::string_view line);

// How an outside program is run; replaced in tests.
using ProgramRunner =
    std::function<device::ProcessResult(const std::string& program, const std::vector<std::string>& args)>;
ProgramRunner system_program_runner();

// The Wi-Fi networks the device is on now; blocking. Neither tool answering means none.
std::vector<std::string> current_wifi_ssid(const ProgramRunner& run);

// Whether a host text means this very device: "localhost", 127.x.x.x or ::1.
bool is_loopback_host(std::string_view host);

}  // namespace navorin::connections
