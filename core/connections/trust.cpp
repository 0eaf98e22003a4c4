/*
 * Reads the names of the joined Wi-Fi networks from command line tools and compares them with the
 * boat's, and separately tells whether a host text points back at this device. The tools are
 * reached through a ProgramRunner, so the parsing works the same on canned output.
 */
#include "connections/trust.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "device/device.h"

namespace navorin::connections {

bool is_boat_network_trusted(std::string_view boat_wifi, const WifiNetworks& networks) {
  if (!networks) return false;
  if (boat_wifi.empty()) return networks->empty();
  // all_of is true for an empty list, so a named boat also passes when no Wi-Fi is joined.
  return std::all_of(networks->begin(), networks->end(), [&](const std::string& n) { return n == boat_wifi; });
}

std::optional<std::string> active_ssid_of_line(std::string_view line) {
  auto fields = device::split_nmcli_fields(line);
  // An unescaped extra colon makes a third field, and such a line is refused rather than cut
  // short.
  if (fields.size() != 2 || fields[0] != "yes" || fields[1].empty()) return std::nullopt;
  return fields[1];
}

ProgramRunner system_program_runner() {
  return [](const std::string& program, const std::vector<std::string>& args) {
    return device::run_program(program, args, std::chrono::seconds(5));
  };
}

std::vector<std::string> current_wifi_ssid(const ProgramRunner& run) {
  std::vector<std::string> out;
  // "--rescan no": reading the list must not start a Wi-Fi scan every 3 s.
  auto nm = run("nmcli", {"-t", "-f", "ACTIVE,SSID", "device", "wifi", "list", "--rescan", "no"});
  if (nm.ok()) {
    std::string_view text = nm.out;
    while (!text.empty()) {
      auto nl = text.find('\n');
      auto line = text.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Drops neighbouring repeats only: A, A, B, A gives A, B, A. That is enough for a check that
      // compares every entry.
      if (auto name = active_ssid_of_line(line); name && (out.empty() || out.back() != *name))
        out.push_back(std::move(*name));
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
    return out;
  }
  auto iw = run("iwgetid", {"-r"});
  if (iw.ok()) {
    auto name = device::trimmed(iw.out);
    if (!name.empty()) out.push_back(std::move(name));
  }
  return out;
}

bool is_loopback_host(std::string_view host) {
  if (host.size() == 9) {
    static constexpr std::string_view kLocal = "localhost";
    bool same = true;
    for (std::size_t i = 0; i < 9; ++i)
      same = same && std::tolower(static_cast<unsigned char>(host[i])) == kLocal[i];
    if (same) return true;
  }
  // 45 characters is the longest text form of an IPv6 address. The copy below gives inet_pton the
  // terminating null that a string_view may lack.
  if (host.empty() || host.size() > 45) return false;
  std::string text(host);
  unsigned char bytes[16];
  if (::inet_pton(AF_INET, text.c_str(), bytes) == 1) return bytes[0] == 127;
  if (::inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
    static const unsigned char kOne[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(bytes, kOne, 16) == 0;
  }
  return false;
}

}  // namespace navorin::connections
