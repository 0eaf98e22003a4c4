// The Signal K client: one task per listed server keeps a connection alive: discovery over
// plain HTTP or TLS (pinned on first use), the access request when the server wants a token,
// and the WebSocket stream of deltas into the vessel store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "connections/signalk_access.h"
#include "connections/signalk_messages.h"

namespace navorin::connections {

// Given by the supervisor for each switched-on Signal K entry; ends only when cancelled.
awaitable<void> run_signalk_connection(LinkHost host, std::string id, std::string label, std::string server,
                                       std::uint16_t port);

// One attempt: discovery, the read-access probe, then the stream until it ends.
awaitable<AttemptOutcome> signalk_attempt(const LinkHost& host, const std::string& id, const std::string& server,
                                          std::uint16_t port);
awaitable<AttemptOutcome> signalk_stream(const LinkHost& host, const std::string& id, const ServerTarget& target,
                                         const std::optional<std::string>& pin,
                                         const std::optional<std::string>& token);

}  // namespace navorin::connections
