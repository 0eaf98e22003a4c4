// The Signal K client, for servers that speak plain HTTP: discovery of "/signalk", the
// read-access probe, and the WebSocket stream of deltas into the vessel store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "connections/readers.h"

namespace navorin::connections {

struct HttpReply {
  unsigned status = 0;
  std::optional<std::string> location;
  std::string body;
};
inline constexpr std::size_t kMaxHttpBody = 1 << 20;

// One GET over plain HTTP/1.1 within 10 s; the reply's body is capped.
awaitable<std::variant<HttpReply, IoError>> http_get(std::string host, std::uint16_t port, std::string path);

// Given by the supervisor for each switched-on Signal K entry. `token` reads the connection's
// token under the lock (never shown or logged).
awaitable<void> run_signalk_connection(LinkHost host, std::string id, std::string label, std::string server,
                                       std::uint16_t port);

}  // namespace navorin::connections
