/*
 * Gets a read token out of a server that demands one, by asking and then waiting for an operator's
 * decision. access_request_flow settles the client id, resumes a stored status path or posts a new
 * request, polls that path, and ends by storing the token, waiting out a problem or holding on a
 * refusal. The pending path is kept in the token store under the client id, so a flow started
 * again goes on polling and doesn't file a second request. Each lock scope closes before the next
 * co_await, so the mutex is never held across a suspension.
 */
#include "connections/signalk_access.h"

#include <random>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace navorin::connections {

namespace {

constexpr std::string_view kProduct = "Tidelark Navorin";
constexpr std::string_view kNeedsLogin =
    "This Signal K server needs a user name and password, which Tidelark can't use yet. Allow read access without "
    "logging in, in its Security settings.";
constexpr std::string_view kNoNewDevices =
    "This Signal K server doesn't take requests from new devices. Allow them in its Security settings (Allow New "
    "Device Registration).";

// Replies can hold invalid UTF-8, on which a default dump throws; the replace handler substitutes
// it. Indent -1 keeps the text on one line.
std::string compact(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The server's reply as the card's detail may quote it: no member named "token", at any depth.
// Deeper than a reply of ours ever goes, it is cut to null.
nlohmann::json without_tokens(nlohmann::json j, int depth = 0) {
  if (!j.is_structured()) return j;
  // The top value has depth 0, so containers at depth 17 become null. This bounds the recursion on
  // a deeply nested reply.
  if (depth > 16) return nullptr;
  // Erasing by key throws on an array, hence the object check. Array elements are reached by the
  // loop below.
  if (j.is_object()) j.erase("token");
  for (auto& v : j) v = without_tokens(std::move(v), depth + 1);
  return j;
}

// A non-object, a missing member and a member of another type all give nullopt, so callers can
// compare the result straight with a string.
std::optional<std::string> text_member(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::string new_client_id() {
  std::random_device rd;
  std::string r;
  static constexpr char digits[] = "0123456789abcdef";
  // Eight draws, four hex digits from the low 16 bits of each, make 32 digits.
  for (int i = 0; i < 8; ++i) {
    std::uint32_t w = rd();
    for (int k = 0; k < 4; ++k, w >>= 4) r.push_back(digits[w & 15]);
  }
  // Digits 12 and 16 are skipped and replaced by the fixed version "4" and variant "a", which
  // leaves 30 random digits in the 8-4-4-4-12 layout.
  return r.substr(0, 8) + "-" + r.substr(8, 4) + "-4" + r.substr(13, 3) + "-a" + r.substr(17, 3) + "-" + r.substr(20, 12);
}

std::string client_description(const std::optional<std::string>& host_name) {
  // These names wouldn't help an operator tell one device from another, so the product name stands
  // alone.
  if (!host_name || host_name->empty() || *host_name == "localhost") return std::string(kProduct);
  return fill_in("{} ({})", {kProduct, *host_name});
}

std::string identifier_start(std::string_view text) {
  std::size_t i = 0, chars = 0;
  while (i < text.size() && chars < 8) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The UTF-8 lead byte gives the step: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three.
    // A stray continuation byte counts as one character.
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    ++chars;
  }
  // A sequence cut off at the end can carry i past the text; min brings it back.
  return std::string(text.substr(0, std::min(i, text.size())));
}

std::string approval_message(const ServerTarget& target, std::string_view description, std::string_view client_id) {
  return fill_in("Waiting for approval. On the Signal K server's page ({}), open Security, then Access Requests, and "
                 "approve \u201c{}\u201d, the one whose Identifier starts {}.",
                 {base_url(target), description, identifier_start(client_id)});
}

bool usable_request_href(std::string_view href) {
  if (href.empty() || href.front() != '/' || href.size() > 2048) return false;
  if (href.size() > 1 && href[1] == '/') return false;  // "//host/..." names another server
  for (char c : href) {
    const auto u = static_cast<unsigned char>(c);
    // Spaces and line breaks would split the request line. The unsigned cast matters: where char
    // is signed, bytes from 0x80 up would be negative and fail the first test, but here they pass.
    if (u <= 0x20 || u == 0x7f || c == '#' || c == '\\') return false;
  }
  return true;
}

nlohmann::json access_request_body(std::string_view client_id, std::string_view description) {
  nlohmann::json body = nlohmann::json::object();
  body["clientId"] = client_id;
  body["description"] = description;
  body["permissions"] = "readonly";
  return body;
}

awaitable<void> access_request_flow(LinkHost host, std::string id, ServerTarget target) {
  if (!host.tokens) {  // nowhere to keep a token: don't ask the server over and over
    co_await sleep_for(kRetryAfterRefusal);
    co_return;
  }
  auto client = connection_member_text(host, id, "client_id");
  if (!client) {
    client = new_client_id();
    // The id has to be in the connection's entry, because set_signalk_token looks it up there and
    // not in this flow. It also keys the pending request.
    if (host.set_member) host.set_member(id, "client_id", *client);
  }
  const std::string description = client_description(host.host_name ? host.host_name() : std::nullopt);
  std::optional<std::string> href;
  {
    std::lock_guard l(*host.mutex);
    href = request_for_client(*host.tokens, *client);
  }
  // A stored path gets the same check as a fresh one. A bad one is forgotten, and the flow goes on
  // to post a new request.
  if (href && !usable_request_href(*href)) {
    std::lock_guard l(*host.mutex);
    set_request(*host.tokens, *client, std::nullopt);
    href.reset();
  }
  if (!href) {
    const std::optional<nlohmann::json> body = access_request_body(*client, description);
    auto r = co_await signalk_request(host, id, target, "POST", "/signalk/v1/access/requests", body);
    if (auto* e = std::get_if<HttpError>(&r)) {
      const attempt::Failure f = failure_of(*e, target.host, target.port);
      co_await retry_later(host, id, f.message, f.detail, kRetryAfterNetworkError);
      co_return;
    }
    auto& reply = std::get<HttpReply>(r);
    const auto s = reply.status;
    std::string detail = "access request: HTTP " + std::to_string(s) + " " + compact(without_tokens(reply.json));
    // Only a 202 with a usable path starts the polling. Everything else, including a 202 without
    // one, is shown with the reply as detail and waits 60 seconds.
    if (auto h = text_member(reply.json, "href"); s == 202 && h && usable_request_href(*h)) {
      std::lock_guard l(*host.mutex);
      set_request(*host.tokens, *client, *h);
      href = *h;
    } else {
      std::string message(kNeedsLogin);
      if (s == 400) {
        // The server already holds a request for which no path is stored here, so the user is told
        // to approve that one. After the wait a new attempt can find out whether it was.
        if (auto m = text_member(reply.json, "message"); m && m->find("already requested") != std::string::npos)
          message = approval_message(target, description, *client);
      } else if (s == 403) {
        message = kNoNewDevices;
      }
      const std::optional<std::string> shown = detail;
      co_await retry_later(host, id, message, shown, kRetryAfterRefusal);
      co_return;
    }
  }
  const std::string message_c =
      fill_in("The Signal K server couldn't take the request from {}. Trying again in a minute.", {description});
  for (;;) {
    host.setters().set_waiting(id, approval_message(target, description, *client));
    co_await sleep_for(kAccessPollEvery);
    auto r = co_await signalk_get(host, id, target, *href);
    if (auto* e = std::get_if<HttpError>(&r)) {
      const attempt::Failure f = failure_of(*e, target.host, target.port);
      co_await retry_later(host, id, f.message, f.detail, kRetryAfterNetworkError);
      co_return;
    }
    auto& reply = std::get<HttpReply>(r);
    // The server no longer knows the request, or failed on it. Forgetting the path lets the next
    // flow file a new one.
    if (reply.status == 500 || reply.status == 404) {
      std::lock_guard l(*host.mutex);
      set_request(*host.tokens, *client, std::nullopt);
      co_return;
    }
    // Any other status or state means no decision yet, and polling goes on without a limit. A
    // missing state is nullopt, which also differs from "COMPLETED".
    if (reply.status != 200 || text_member(reply.json, "state") != "COMPLETED") continue;
    {
      // A completed request is spent whatever the answer, so its path goes before the decision is
      // read.
      std::lock_guard l(*host.mutex);
      set_request(*host.tokens, *client, std::nullopt);
    }
    const nlohmann::json* ar = nullptr;
    // ar points into reply.json, which lives in r until this pass of the loop ends.
    if (auto it = reply.json.find("accessRequest"); it != reply.json.end() && it->is_object()) ar = &*it;
    const auto permission = ar ? text_member(*ar, "permission") : std::nullopt;
    const auto token = ar ? text_member(*ar, "token") : std::nullopt;
    // An approval without a token falls through to the retry below.
    if (permission == "APPROVED" && token) {
      set_signalk_token(host, id, *token);
      co_return;
    }
    if (permission == "DENIED") break;
    const std::optional<std::string> detail = "access request: " + compact(without_tokens(reply.json));
    co_await retry_later(host, id, message_c, detail, kRetryAfterRefusal);
    co_return;
  }
  // Drops a tap left over from before this refusal; otherwise the loop below would take it as the
  // answer and return on its first look.
  take_id(host, host.ask_again, id);
  host.setters().set_refused(
      id, fill_in("The Signal K server said no to {}. To let it in, tap Ask again, then approve it on the server's page "
                  "under Security, then Access Requests: the one whose Identifier starts {}.",
                  {description, identifier_start(*client)}));
  // Nothing is sent to the server here. The task looks once a second and leaves only on a tap or
  // when cancelled.
  for (;;) {
    co_await sleep_for(std::chrono::seconds(1));
    if (take_id(host, host.ask_again, id)) co_return;
    if (host.checks) {
      std::lock_guard l(*host.mutex);
      ++host.checks->ask_again_checks[id];
    }
  }
}

}  // namespace navorin::connections
