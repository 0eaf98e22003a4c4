// What every exchange of the Signal K client shares: how an attempt ends, the request wrapper
// that carries the connection's pin and pins a server on first use, the pin and token lookups,
// the wait that retries later, and the plain-English texts of connection errors.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "connections/http_client.h"
#include "connections/readers.h"

namespace navorin::connections {

namespace attempt {
struct Failure {
  std::string message;
  std::optional<std::string> detail;
};
struct NewCertificate {
  std::string fingerprint;
};
struct TokenRequired {
  ServerTarget target;
};
}  // namespace attempt
using AttemptOutcome = std::variant<attempt::Failure, attempt::NewCertificate, attempt::TokenRequired>;

// The waits of the Signal K client; tests shorten none of them, they are the protocol's pace.
inline constexpr std::chrono::seconds kRetryAfterNetworkError{15}, kRetryAfterRefusal{60};

std::string connect_error_message(std::string_view error_text, std::string_view host, std::uint16_t port);
// (message, detail) for the user's card.
std::pair<std::string, std::string> http_error_text(const HttpError& error, std::string_view host, std::uint16_t port);
attempt::Failure failure_of(const HttpError& error, std::string_view host, std::uint16_t port);
// A changed certificate asks the user; any other error is a failure.
AttemptOutcome outcome_of(const HttpError& error, std::string_view host, std::uint16_t port);

// Under the lock: the connection's "cert_sha256" and its token. Never shown or logged.
std::optional<std::string> signalk_pin(const LinkHost& host, std::string_view id);
std::optional<std::string> signalk_token_for(const LinkHost& host, std::string_view id);
// Under the lock: keeps the connection's token, or forgets it with none.
void set_signalk_token(const LinkHost& host, std::string_view id, std::optional<std::string> token);
std::optional<std::string> connection_member_text(const LinkHost& host, std::string_view id, std::string_view key);

// One request with the connection's pin; a fingerprint seen that isn't the pin becomes the pin.
// The coroutines here take views and references: g++ 12 destroys a by-value class argument
// made from a temporary twice.
awaitable<HttpResult> signalk_request(const LinkHost& host, const std::string& id, const ServerTarget& target,
                                      std::string_view method, std::string_view path,
                                      const std::optional<nlohmann::json>& body);
awaitable<HttpResult> signalk_get(const LinkHost& host, const std::string& id, const ServerTarget& target,
                                  std::string_view path);

// Shows "retrying" with the message at once, then waits.
awaitable<void> retry_later(const LinkHost& host, const std::string& id, const std::string& message,
                            const std::optional<std::string>& detail, std::chrono::milliseconds delay);

// Takes the id out of the set under the lock; true when it was there.
bool take_id(const LinkHost& host, std::set<std::string>* set, const std::string& id);

std::string fill_in(std::string pattern, std::initializer_list<std::string_view> values);

}  // namespace navorin::connections
