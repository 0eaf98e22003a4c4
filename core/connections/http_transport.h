// Opening a connection to a Signal K server, shared by the HTTP client and the WebSocket
// stream: TCP within 5 s, then for TLS the pinned handshake within 5 s.
#pragma once

#include <chrono>
#include <optional>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "connections/http_client.h"
#include "connections/signalk_pins.h"

namespace navorin::connections {

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

inline constexpr std::chrono::seconds kConnectLimit{5}, kHandshakeLimit{5}, kRequestLimit{10};

// Errors as the HTTP client gives them.
boost::asio::awaitable<std::optional<HttpError>> connect_within(boost::beast::tcp_stream& s, const ServerTarget& t);
boost::asio::awaitable<std::optional<HttpError>> handshake_within(TlsStream& s, const ServerTarget& t, Pinned& pinned);

}  // namespace navorin::connections
