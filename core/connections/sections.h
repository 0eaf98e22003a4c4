// The connections' sections of the state document.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "connections/finder.h"
#include "connections/links.h"
#include "connections/status.h"

namespace navorin::connections {

struct ConnectionSections {
  const StatusMap& statuses;
  const nlohmann::json& effective_list;
  bool usb_gps_on = true;
  const SignalkTokens& tokens;
  const views::NetworkView& network;
  std::optional<std::uint8_t> position_source;  // the source of the boat's position, when it has one
  const LookState& look;
  const FindState& find;
  const MdnsState& mdns;
  MonoTime now;
};

// In order: "connections" (in list order), "connection_list", "network", "position_source"
// and "position_signal" (the connection the position comes from, else the first with a
// signal), "network_look", "find".
void write_connection_sections(JsonWriter& w, const ConnectionSections& c);

}  // namespace navorin::connections
