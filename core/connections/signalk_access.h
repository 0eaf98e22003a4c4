// Access requests to a Signal K server that wants a token: the connection gets a client id,
// files a request, polls it until an operator on the server decides, and keeps the token.
// Tokens and pending requests are secrets: they never reach a message, a log or the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "connections/signalk_messages.h"

namespace navorin::connections {

inline constexpr std::chrono::seconds kAccessPollEvery{3};

// Returns when a token is stored, a problem has been shown for its wait, or a refusal was
// answered with "Ask again"; the task then starts a new attempt.
awaitable<void> access_request_flow(LinkHost host, std::string id, ServerTarget target);

// A version-4 UUID text, lower case, from the system's random source.
std::string new_client_id();
std::string client_description(const std::optional<std::string>& host_name);
std::string approval_message(const ServerTarget& target, std::string_view description, std::string_view client_id);
// The first 8 characters (not bytes).
std::string identifier_start(std::string_view text);
// A status path we are willing to poll: origin-form, no spaces or control characters.
bool usable_request_href(std::string_view href);
// The body of the request.
nlohmann::json access_request_body(std::string_view client_id, std::string_view description);

}  // namespace navorin::connections
