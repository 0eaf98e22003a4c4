/*
 * Holds the steps the client's exchanges have in common: turning errors into texts and outcomes,
 * reading and writing the connection's pin and token, and sending a request. signalk_request is
 * the centre: it looks up the pin, sends, and stores a fingerprint that differs from it;
 * signalk_get only wraps it. The lookups take the host's lock themselves and return copies, so
 * callers hold nothing afterwards.
 */
#include "connections/signalk_messages.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/base.h"

namespace navorin::connections {

// Fills the "{}" marks from left to right. Spare values are ignored, and spare marks stay in the
// text.
std::string fill_in(std::string pattern, std::initializer_list<std::string_view> values) {
  std::size_t from = 0;
  for (auto v : values) {
    auto at = pattern.find("{}", from);
    if (at == std::string::npos) break;
    pattern.replace(at, 2, v);
    // The search resumes after the inserted value, so braces inside a value aren't filled: "{}
    // ({})" with "a{}" and "b" gives "a{} (b)".
    from = at + v.size();
  }
  return pattern;
}

std::string connect_error_message(std::string_view error_text, std::string_view host, std::uint16_t port) {
  const std::string t = ascii_lower(error_text);
  auto has = [&](std::string_view w) { return t.find(w) != std::string::npos; };
  // The error is known only by its wording, so lower-cased fragments are matched, and the first
  // match wins.
  if (has("refused") || has("connectionfailed") || has("connection failed"))
    return fill_in("Nothing is answering at {} on port {}. Is the Signal K server on, and is the port right? It's "
                   "usually 3000.",
                   {host, std::to_string(port)});
  // Both parts are needed: "Host not found" matches, while a bare "not found" falls to the general
  // text at the end.
  if (has("host") && (has("not found") || has("resolve")))
    return fill_in("Can't find {} on this network. Check the address.", {host});
  if (has("timed out") || has("timeout")) return fill_in("The Signal K server at {} didn't answer in time.", {host});
  return fill_in("Can't reach the Signal K server at {}.", {host});
}

std::pair<std::string, std::string> http_error_text(const HttpError& error, std::string_view host, std::uint16_t port) {
  // One overload for each kind of error, so std::visit won't compile if HttpError gains a kind
  // that none of them accepts. The first string is for the user, the second is the technical
  // detail.
  struct V {
    std::string_view host;
    std::uint16_t port;
    std::pair<std::string, std::string> operator()(const http_error::Failed& f) const {
      return {connect_error_message(f.text, host, port), f.text};
    }
    std::pair<std::string, std::string> operator()(const http_error::NotHttp&) const {
      return {fill_in("Something answers at {} on port {}, but it isn't a Signal K server. Is the port right? It's "
                      "usually 3000.",
                      {host, std::to_string(port)}),
              "not an HTTP reply"};
    }
    std::pair<std::string, std::string> operator()(const http_error::TlsFailed& f) const {
      return {fill_in("Can't make an encrypted connection to the Signal K server at {}.", {host}), f.text};
    }
    std::pair<std::string, std::string> operator()(const http_error::CertChanged& c) const {
      return {fill_in("The Signal K server at {} doesn't match the one first connected to.", {host}),
              "certificate SHA-256 " + c.fingerprint};
    }
  };
  return std::visit(V{host, port}, error);
}

attempt::Failure failure_of(const HttpError& error, std::string_view host, std::uint16_t port) {
  auto [m, d] = http_error_text(error, host, port);
  return attempt::Failure{std::move(m), std::move(d)};
}

AttemptOutcome outcome_of(const HttpError& error, std::string_view host, std::uint16_t port) {
  // Has to come before failure_of, which would turn a changed certificate into an ordinary failure
  // and lose the fingerprint as a separate value. access_request_flow calls failure_of directly,
  // which is why http_error_text has a text for this case too.
  if (auto* c = std::get_if<http_error::CertChanged>(&error)) return attempt::NewCertificate{c->fingerprint};
  return failure_of(error, host, port);
}

std::optional<std::string> connection_member_text(const LinkHost& host, std::string_view id, std::string_view key) {
  std::lock_guard l(*host.mutex);
  // e points into this local list, so the list must outlive the lookup. The text is returned as a
  // copy.
  const Json list = host.effective_list();
  const Json* e = find_connection_entry(list, id);
  if (!e || !e->is_object()) return std::nullopt;
  auto it = e->find(key);
  if (it == e->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> signalk_pin(const LinkHost& host, std::string_view id) {
  return connection_member_text(host, id, "cert_sha256");
}

std::optional<std::string> signalk_token_for(const LinkHost& host, std::string_view id) {
  if (!host.tokens) return std::nullopt;
  std::lock_guard l(*host.mutex);
  return token_for_connection(*host.tokens, host.effective_list(), id);
}

void set_signalk_token(const LinkHost& host, std::string_view id, std::optional<std::string> token) {
  if (!host.tokens) return;
  std::lock_guard l(*host.mutex);
  // The token is filed under the client id, not the connection id. An entry without a client id
  // keeps nothing, and no error is reported.
  if (auto cid = client_id_for_connection(host.effective_list(), id)) set_token(*host.tokens, *cid, std::move(token));
}

awaitable<HttpResult> signalk_request(const LinkHost& host, const std::string& id, const ServerTarget& target,
                                      std::string_view method, std::string_view path,
                                      const std::optional<nlohmann::json>& body) {
  // Read afresh for each request, so a pin stored by one request already applies to the next.
  auto pin = signalk_pin(host, id);
  std::string m(method), p(path);
  std::optional<nlohmann::json> b = body;
  auto r = co_await http_request(target, std::move(m), std::move(p), pin, std::move(b));
  // With no pin stored, any fingerprint differs from nullopt and is saved: that is the first use.
  // An equal one skips the write, and a reply without one changes nothing.
  if (auto* reply = std::get_if<HttpReply>(&r); reply && reply->server_cert_sha256 && reply->server_cert_sha256 != pin)
    if (host.set_member) host.set_member(id, "cert_sha256", *reply->server_cert_sha256);
  co_return r;
}

awaitable<HttpResult> signalk_get(const LinkHost& host, const std::string& id, const ServerTarget& target,
                                  std::string_view path) {
  // The body is passed by reference, so it needs a named object that lives until the co_await is
  // done.
  const std::optional<nlohmann::json> none;
  co_return co_await signalk_request(host, id, target, "GET", path, none);
}

awaitable<void> retry_later(const LinkHost& host, const std::string& id, const std::string& message,
                            const std::optional<std::string>& detail, std::chrono::milliseconds delay) {
  host.setters().set_retrying(id, message, detail);
  co_await sleep_for(delay);
}

bool take_id(const LinkHost& host, std::set<std::string>* set, const std::string& id) {
  if (!set) return false;
  std::lock_guard l(*host.mutex);
  // Looking and removing happen in one step under the lock, so one tap is taken once: a second
  // call gives false until the id is added again. A null set counts as empty.
  return set->erase(id) > 0;
}

}  // namespace navorin::connections
