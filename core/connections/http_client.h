// The small HTTP/1.1 client the core uses for Signal K servers: one request per connection,
// plain TCP or TLS, the reply read until the server closes. A TLS server's certificate is
// judged by the pinning verifier (signalk_pins.h), and the fingerprint seen comes back with
// the reply so that the caller can pin it on first use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

namespace navorin::connections {

struct ServerTarget {
  std::string host;  // a DNS name, an IPv4 literal or an IPv6 literal (brackets or not)
  std::uint16_t port = 0;
  bool tls = false;
  bool operator==(const ServerTarget&) const = default;
};

struct HttpReply {
  std::uint16_t status = 0;
  std::optional<std::string> location;
  nlohmann::json json;  // null when the body is empty or not one JSON document
  std::string body;     // the body as received (capped with the reply)
  std::optional<std::string> server_cert_sha256;  // TLS only
};

namespace http_error {
struct Failed {
  std::string text;
};
struct NotHttp {};
struct TlsFailed {
  std::string text;
};
// A pin was given and the server showed another certificate; carries the one seen.
struct CertChanged {
  std::string fingerprint;
};
}  // namespace http_error
using HttpError = std::variant<http_error::Failed, http_error::NotHttp, http_error::TlsFailed, http_error::CertChanged>;
using HttpResult = std::variant<HttpReply, HttpError>;

inline constexpr std::size_t kHttpReadStep = 8192;
inline constexpr std::size_t kHttpReplyCap = 65536;

// The whole exchange within 10 s (connect 5 s, handshake 5 s). `pin` is used only with TLS.
boost::asio::awaitable<HttpResult> http_request(ServerTarget target, std::string method, std::string path,
                                                std::optional<std::string> pin,
                                                std::optional<nlohmann::json> body);

// The request's text as it goes on the wire.
std::string http_request_text(const ServerTarget& target, std::string_view method, std::string_view path,
                              const std::optional<nlohmann::json>& body);
// A reply read whole; nothing when its head is not an HTTP/1.x response.
std::optional<HttpReply> parse_reply(std::string_view bytes);

std::string host_port(const ServerTarget& target);
std::string base_url(const ServerTarget& target);
std::string stream_url(const ServerTarget& target);
// The scheme's TLS flag and the port of a ws/wss/http/https URL; the host is never used.
std::optional<std::pair<bool, std::uint16_t>> url_tls_port(std::string_view url);

}  // namespace navorin::connections
