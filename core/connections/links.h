// The configured connection list ("connections.list"): its entries read into typed
// connections, the effective list with the two built-in entries, the user's edits, the
// "connection_list" view, the rank of each connection, and the plan of links to run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "connections/signalk_tokens.h"
#include "connections/status.h"
#include "connections/trust.h"

namespace navorin::connections {

using Json = nlohmann::json;

struct TcpGateway {
  bool on = true, nmea2000 = false;
  std::uint16_t port = 0;
  std::string id, name, host;
};
struct UdpListener {
  bool on = true, nmea2000 = false;
  std::uint16_t port = 0;
  std::string id, name;
};
struct SignalKServer {
  bool on = true;
  std::uint16_t port = 0;
  std::string id, name, host;
};
struct UsbGps {};
struct Gpsd {};
struct Unusable {};
using ParsedConnection = std::variant<TcpGateway, UdpListener, SignalKServer, UsbGps, Gpsd, Unusable>;

inline constexpr std::size_t kMaxConnections = 16;

ParsedConnection parse_connection(const Json& entry);
std::optional<std::string> connection_identifier(const ParsedConnection& c);
std::string connection_label(const ParsedConnection& c);
// The id of a network entry; nothing for the built-ins and unusable entries.
std::optional<std::string> connection_id_of(const Json& entry);

// The stored list (null or not an array: empty) with "usb_gps" and "gpsd" appended when missing.
Json effective_connection_list(const Json* stored);
// The index of the entry with this identifier, or the refusal text.
std::variant<std::size_t, std::string> find_connection_index(const Json& list, std::string_view id);
const Json* find_connection_entry(const Json& list, std::string_view id);

// Source numbers by connection identifier, handed out in order of first asking, never pruned.
struct SourceRegistry {
  std::map<std::string, std::uint8_t, std::less<>> numbers;
};
struct Rank {
  std::uint8_t source = 0, preference = 255;
};
Rank connection_rank(SourceRegistry& registry, const Json& effective_list, std::string_view id);

// The user's edits of the list.
struct EditAdd {
  std::string name;
  std::optional<std::string> host;
  std::uint16_t port = 0;
  int kind = 0;  // 0 NMEA 0183, 1 NMEA 2000, 2 Signal K
};
struct EditSet {
  std::string id;
  std::optional<bool> on;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::optional<std::string> name;
};
struct EditMove {
  std::string id;
  std::int32_t by = 0;
};
struct EditRemove {
  std::string id;
};
using ConnectionEdit = std::variant<EditAdd, EditSet, EditMove, EditRemove>;
int edit_kind_of(const std::optional<std::string>& word);

// What an edit comes to: a refusal, a new list to store, or the USB switch to store.
struct EditOutcome {
  std::optional<std::string> refusal;
  std::optional<Json> list;
  std::optional<bool> usb_gps;
};
EditOutcome apply_connection_edit(const Json& effective_list, const ConnectionEdit& edit);
// Why a host or a name can't be a connection's (control characters); none when both can.
std::optional<std::string> connection_text_problem(std::string_view host, std::string_view name);

// The "connection_list" view: an allow-list of members per entry, so that tokens, pins and
// whole client ids never reach the document.
std::vector<Json> build_connection_list(const Json& effective_list, bool usb_gps_on, const StatusMap& statuses,
                                        const SignalkTokens& tokens);
// The same written straight into the document (the list as a JSON array).
void write_connection_list(JsonWriter& w, const Json& effective_list, bool usb_gps_on, const StatusMap& statuses,
                           const SignalkTokens& tokens);

// What the supervisor is to run now.
struct LinkSpec {
  int kind = 0;  // 0 TCP gateway, 1 UDP listener, 2 Signal K server
  std::uint16_t port = 0;
  std::string host, status_kind, label;
};
struct WaitingLink {
  std::string label, address, status_kind, text;
};
struct LinkPlan {
  std::map<std::string, LinkSpec> run;
  std::map<std::string, WaitingLink> waiting;
};
struct GateInputs {
  bool settings_open = false;
  std::string boat_wifi;
  std::optional<std::vector<std::string>> wifi_networks;  // none until the first check
};
LinkPlan plan_links(const Json& effective_list, const GateInputs& gate);
std::string link_address(const LinkSpec& spec);

}  // namespace navorin::connections
