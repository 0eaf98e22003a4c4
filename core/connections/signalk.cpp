#include "connections/signalk.h"

#include <deque>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "connections/http_transport.h"
#include "vessel/vessel.h"

namespace navorin::connections {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr auto kWebSocketAnswerLimit = 5s;
constexpr std::size_t kReadPiece = 65536;
// The largest message (and so the largest frame) read at all. Longer deltas up to it are
// counted and skipped; past it the link is dropped, so that a frame or a run of continuation
// frames that never ends can't hold the connection.
constexpr std::size_t kStreamMessageLimit = 8 * vessel::kMaxDeltaBytes;
// Empty continuation frames add nothing to a message's length, so their number is bounded too.
constexpr std::size_t kMaxFramesInMessage = 65536;

awaitable<void> check_aborted() {
  auto cs = co_await asio::this_coro::cancellation_state;
  if (cs.cancelled() != asio::cancellation_type::none) throw boost::system::system_error(asio::error::operation_aborted);
}

attempt::Failure closed_failure(const std::string& host) {
  return {fill_in("The Signal K server at {} closed the connection.", {host}), "closed"};
}

bool header_safe(const std::string& v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return !v.empty();
}

// A layer under the WebSocket stream that marks every text message as binary on its way in,
// and remembers which messages were text. The WebSocket library fails the whole connection
// on a text message that is not UTF-8; a server that sends one would then meet it again at
// every reconnection, and the user would get no data at all. The delta reader checks the
// text itself, so such a message is counted and skipped instead.
template <typename Next>
class TextAsBinary {
 public:
  using executor_type = typename Next::executor_type;
  using next_layer_type = Next;

  template <typename... Args>
  explicit TextAsBinary(Args&&... args) : next_(std::forward<Args>(args)...) {}

  Next& next_layer() { return next_; }
  const Next& next_layer() const { return next_; }
  executor_type get_executor() { return next_.get_executor(); }

  // Whether the next data message the WebSocket stream hands out was sent as text.
  bool take_text_flag() {
    if (kinds_.empty()) return false;
    const bool text = kinds_.front();
    kinds_.pop_front();
    return text;
  }

  template <typename Buffers, typename Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_compose<Token, void(boost::system::error_code, std::size_t)>(
        [this, buffers, started = false](auto& self, boost::system::error_code ec = {}, std::size_t n = 0) mutable {
          if (!started) {
            started = true;
            next_.async_read_some(buffers, std::move(self));
            return;
          }
          std::size_t left = n;
          for (auto it = asio::buffer_sequence_begin(buffers); left && it != asio::buffer_sequence_end(buffers); ++it) {
            const asio::mutable_buffer b = *it;
            const std::size_t k = std::min(left, b.size());
            scan(static_cast<unsigned char*>(b.data()), k);
            left -= k;
          }
          if (too_big_) ec = websocket::error::message_too_big;
          self.complete(ec, n);
        },
        token, next_);
  }

  template <typename Buffers, typename Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return next_.async_write_some(buffers, std::forward<Token>(token));
  }

  template <typename Handler>
  friend void async_teardown(beast::role_type role, TextAsBinary& s, Handler&& handler) {
    using beast::websocket::async_teardown;
    // After a frame it refuses the WebSocket layer waits here for the server to end its side:
    // a server gone quiet is waited for no longer than for its answer to the upgrade.
    s.teardown_limit_.emplace(s.next_.get_executor());
    s.teardown_limit_->expires_after(kWebSocketAnswerLimit);
    s.teardown_limit_->async_wait([&s](boost::system::error_code ec) {
      if (ec) return;
      s.teardown_cut_ = true;
      beast::get_lowest_layer(s.next_).close();
    });
    auto ex = asio::get_associated_executor(handler, s.next_.get_executor());
    async_teardown(role, s.next_,
                   asio::bind_executor(ex, [&s, h = std::forward<Handler>(handler)](boost::system::error_code ec) mutable {
                     if (s.teardown_limit_) s.teardown_limit_->cancel();
                     // Cut short here, the closing ends as if done: the link's error is then the
                     // frame's refusal, not the closed socket's.
                     std::move(h)(s.teardown_cut_ ? boost::system::error_code() : ec);
                   }));
  }
  friend void teardown(beast::role_type role, TextAsBinary& s, boost::system::error_code& ec) {
    using beast::websocket::teardown;
    teardown(role, s.next_, ec);
  }

 private:
  // Follows the server's bytes: the HTTP answer to the upgrade, then frame after frame.
  void scan(unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      if (in_head_) {
        tail_ = (tail_ << 8) | p[i++];
        if (tail_ == 0x0D0A0D0A) in_head_ = false;
        continue;
      }
      if (payload_left_) {
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(payload_left_, n - i));
        i += k;
        payload_left_ -= k;
        continue;
      }
      if (head_len_ == 0) {
        const unsigned opcode = p[i] & 0x0F;
        if (opcode == 1) p[i] = static_cast<unsigned char>((p[i] & 0xF0) | 2);
        if (opcode == 1 || opcode == 2) kinds_.push_back(opcode == 1);
      }
      head_[head_len_++] = p[i++];
      if (head_len_ == 2) {
        const unsigned len7 = head_[1] & 0x7F;
        head_need_ = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + ((head_[1] & 0x80) ? 4 : 0);
      }
      if (head_len_ >= 2 && head_len_ == head_need_) {
        const unsigned len7 = head_[1] & 0x7F;
        std::uint64_t len = len7;
        if (len7 >= 126) {
          len = 0;
          for (std::size_t b = 2; b < (len7 == 126 ? 4u : 10u); ++b) len = (len << 8) | head_[b];
        }
        payload_left_ = len;
        head_len_ = 0;
        data_frame(head_[0], len);
      }
    }
  }

  // The bounds are judged on each data frame's header, before its payload comes: a server that
  // passes one and then goes quiet is dropped at once. The WebSocket layer's own refusal would
  // first wait for the server's side of a closing handshake that a silent server never sends.
  void data_frame(unsigned char first, std::uint64_t len) {
    const unsigned opcode = first & 0x0F;
    if (opcode > 2) return;  // control frames may come between the pieces of a message
    if (opcode != 0) frames_ = 0, message_bytes_ = 0;
    ++frames_;
    if (len > kStreamMessageLimit - message_bytes_)
      too_big_ = true;
    else
      message_bytes_ += len;
    // Unfinished at the last frame allowed: whatever comes next passes the bound.
    if (!(first & 0x80) && frames_ >= kMaxFramesInMessage) too_big_ = true;
  }

  Next next_;
  bool in_head_ = true;
  std::uint32_t tail_ = 0;
  unsigned char head_[14] = {};
  std::size_t head_len_ = 0, head_need_ = 2;
  std::uint64_t payload_left_ = 0;
  std::deque<bool> kinds_;
  std::size_t frames_ = 0;  // of the data message being read
  std::uint64_t message_bytes_ = 0;  // its payload as the frame headers declare it
  bool too_big_ = false;
  std::optional<asio::steady_timer> teardown_limit_;
  bool teardown_cut_ = false;
};

template <typename Ws>
awaitable<AttemptOutcome> run_stream(Ws& ws, const LinkHost& host, const std::string& id, const ServerTarget& target,
                                     const std::optional<std::string>& token) {
  auto ex = co_await asio::this_coro::executor;
  const std::string& server = target.host;
  ws.set_option(websocket::stream_base::decorator([&token](websocket::request_type& req) {
    // A token that is not a valid header value is left out rather than sent broken.
    if (token && header_safe(*token)) req.set(http::field::authorization, "Bearer " + *token);
  }));
  // Messages are read in pieces and one over the delta reader's limit is dropped as it comes.
  ws.read_message_max(kStreamMessageLimit);
  websocket::response_type res;
  beast::get_lowest_layer(ws).expires_after(kWebSocketAnswerLimit);
  auto [hec] = co_await ws.async_handshake(res, host_port(target), "/signalk/v1/stream?subscribe=all", kTuple);
  co_await check_aborted();
  beast::get_lowest_layer(ws).expires_never();
  if (hec == beast::error::timeout)
    co_return attempt::Failure{fill_in("The Signal K server at {} didn't answer. Is it running?", {server}),
                               "no WebSocket answer within 5 s"};
  // A message too large for the bound, met in the bytes that came with the answer to the
  // upgrade: the server is there, and it is dropped as for the same message met later.
  auto too_large = [&] {
    {
      std::lock_guard l(*host.mutex);
      if (auto it = host.statuses->find(id); it != host.statuses->end()) ++it->second.bad_sentences;
    }
    return attempt::Failure{fill_in("The connection to the Signal K server at {} dropped.", {server}),
                            fill_in("message too large (over {} bytes)", {std::to_string(kStreamMessageLimit)})};
  };
  if (hec == websocket::error::message_too_big) co_return too_large();
  if (hec) {
    if (res.result_int() == 401 || res.result_int() == 403) {
      set_signalk_token(host, id, std::nullopt);  // the next attempt asks anew
      co_return attempt::TokenRequired{target};
    }
    co_return attempt::Failure{connect_error_message(hec.message(), server, target.port), hec.message()};
  }
  host.setters().set_silent(id);
  std::uint8_t source = 0, preference = 255;
  {
    std::lock_guard l(*host.mutex);
    auto r = connection_rank(*host.sources, host.effective_list(), id);
    source = r.source;
    preference = r.preference;
  }
  auto reader = vessel::new_signalk_stream(source, preference, id);
  // Pings are answered by the WebSocket layer itself, with the same payload.
  // The tick runs beside the reads: a read cancelled half way would break the stream.
  auto ticker = [&]() -> awaitable<void> {
    asio::steady_timer tick(ex);
    for (;;) {
      tick_status(host, id);
      {
        std::lock_guard l(*host.mutex);
        if (auto it = host.statuses->find(id); it != host.statuses->end()) {
          reader.source_number = static_cast<std::uint8_t>(it->second.source);
          reader.preference = static_cast<std::uint8_t>(it->second.order);
        }
      }
      tick.expires_after(1s);
      co_await tick.async_wait(asio::use_awaitable);
    }
  };
  // Boxed: the awaitable operators would flatten a variant result into their own.
  struct Boxed {
    AttemptOutcome outcome;
  };
  auto reading = [&]() -> awaitable<Boxed> {
    beast::flat_buffer buffer;
    bool fresh = true, text = false;
    std::size_t length = 0;
    for (;;) {
      auto [ec, n] = co_await ws.async_read_some(buffer, kReadPiece, kTuple);
      if (ec == websocket::error::closed) {
        if (ws.reason().code == websocket::close_code::policy_error) {
          set_signalk_token(host, id, std::nullopt);  // the next attempt asks anew
          co_return Boxed{attempt::TokenRequired{target}};
        }
        co_return Boxed{closed_failure(server)};
      }
      if (ec == asio::error::eof || ec == http::error::end_of_stream || ec == asio::ssl::error::stream_truncated)
        co_return Boxed{closed_failure(server)};
      if (ec == websocket::error::message_too_big) co_return Boxed{too_large()};
      if (ec)
        co_return Boxed{attempt::Failure{fill_in("The connection to the Signal K server at {} dropped.", {server}),
                                         ec.message()}};
      if (fresh) {
        text = ws.next_layer().take_text_flag();
        length = 0;
        fresh = false;
      }
      length += n;
      // Only text messages are read; an oversized one is dropped piece by piece.
      if (!text || length > vessel::kMaxDeltaBytes) buffer.consume(buffer.size());
      if (!ws.is_message_done()) continue;
      fresh = true;
      if (!text) continue;
      const auto now = host.mono_now();
      std::variant<vessel::DeltaMessage, vessel::DeltaError> got = vessel::DeltaError{vessel::DeltaError::Kind::TooLong, length, {}};
      if (length <= vessel::kMaxDeltaBytes) {
        auto message = beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        got = vessel::read_signalk_delta(reader, message, unix_time_ms());
      }
      std::lock_guard l(*host.mutex);
      auto it = host.statuses->find(id);
      if (it == host.statuses->end()) continue;
      auto& s = it->second;
      // A message too long, not UTF-8 or not JSON is counted and skipped; the stream goes on.
      if (std::holds_alternative<vessel::DeltaError>(got)) {
        ++s.bad_sentences;
        continue;
      }
      if (auto* d = std::get_if<vessel::Delta>(&std::get<vessel::DeltaMessage>(got))) {
        note_delta_receipt(s, *d, now);
        vessel::apply_path_values(*host.vessel, *d, now);
      }
    }
  };
  auto r = co_await (reading() || ticker());
  co_await check_aborted();
  co_return std::move(std::get<0>(r).outcome);
}

// The fingerprint of the last "Trust it" tap for the connection, taken away; none without one.
std::optional<std::string> take_trust(const LinkHost& host, const std::string& id) {
  if (!host.trust) return std::nullopt;
  std::lock_guard l(*host.mutex);
  auto it = host.trust->find(id);
  if (it == host.trust->end()) return std::nullopt;
  auto shown = std::move(it->second);
  host.trust->erase(it);
  return shown;
}

// Fingerprints as hex digits, with or without colons, in either case.
bool same_fingerprint(std::string_view a, std::string_view b) {
  auto digits = [](std::string_view s) {
    std::string out;
    for (char c : s)
      if (c != ':') out += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    return out;
  };
  return digits(a) == digits(b);
}

// The change flow: the card shows the new fingerprint until "Trust it"; then exactly the
// fingerprint shown becomes the pin.
awaitable<void> certificate_changed(const LinkHost& host, const std::string& id, const std::string& server,
                                    const std::string& fingerprint) {
  take_trust(host, id);
  host.setters().set_cert_changed(id, server, fingerprint);
  for (;;) {
    co_await sleep_for(1s);
    auto shown = take_trust(host, id);
    // A tap for another certificate (one shown before the server changed again) pins nothing.
    if (shown && (shown->empty() || same_fingerprint(*shown, fingerprint))) break;
    if (shown && host.checks) {
      std::lock_guard l(*host.mutex);
      ++host.checks->trust_refused[id];
    }
  }
  if (host.set_member) host.set_member(id, "cert_sha256", fingerprint);
}

}  // namespace

awaitable<AttemptOutcome> signalk_stream(const LinkHost& host, const std::string& id, const ServerTarget& target,
                                         const std::optional<std::string>& pin,
                                         const std::optional<std::string>& token) {
  auto ex = co_await asio::this_coro::executor;
  if (!header_safe(target.host) || target.host.find(' ') != std::string::npos)
    co_return attempt::Failure{fill_in("{} isn't an address.", {target.host}), "invalid host"};
  if (!target.tls) {
    websocket::stream<TextAsBinary<beast::tcp_stream>> ws(ex);
    if (auto e = co_await connect_within(beast::get_lowest_layer(ws), target))
      co_return failure_of(*e, target.host, target.port);
    co_return co_await run_stream(ws, host, id, target, token);
  }
  Pinned pinned{pin};
  std::optional<asio::ssl::context> ctx;
  try {
    ctx.emplace(pinned_tls_context(pinned));
  } catch (const boost::system::system_error& e) {
    co_return failure_of(http_error::TlsFailed{e.code().message()}, target.host, target.port);
  }
  websocket::stream<TextAsBinary<TlsStream>> ws(ex, *ctx);
  if (auto e = co_await connect_within(beast::get_lowest_layer(ws), target))
    co_return failure_of(*e, target.host, target.port);
  if (auto e = co_await handshake_within(ws.next_layer().next_layer(), target, pinned))
    co_return failure_of(*e, target.host, target.port);
  co_return co_await run_stream(ws, host, id, target, token);
}

awaitable<AttemptOutcome> signalk_attempt(const LinkHost& host, const std::string& id, const std::string& server,
                                          std::uint16_t port) {
  const ServerTarget plain{server, port, false}, secure{server, port, true};
  const auto first_pin = signalk_pin(host, id);
  ServerTarget target = first_pin ? secure : plain;
  const ServerTarget second = first_pin ? plain : secure;
  auto r = co_await signalk_get(host, id, target, "/signalk");
  if (auto* e = std::get_if<HttpError>(&r)) {
    // Only a plain answer to TLS (or the reverse) tries the other; a changed certificate asks.
    if (!std::holds_alternative<http_error::NotHttp>(*e) && !std::holds_alternative<http_error::TlsFailed>(*e))
      co_return outcome_of(*e, server, port);
    target = second;
    r = co_await signalk_get(host, id, target, "/signalk");
    if (auto* e2 = std::get_if<HttpError>(&r)) co_return outcome_of(*e2, server, port);
  }
  // At most one step up to TLS, when the server points there; only its scheme and port count.
  {
    auto& reply = std::get<HttpReply>(r);
    std::optional<std::pair<bool, std::uint16_t>> up;
    const auto s = reply.status;
    if ((s == 301 || s == 302 || s == 303 || s == 307 || s == 308) && reply.location) {
      up = url_tls_port(*reply.location);
    } else if (s == 200 && !target.tls && reply.json.is_object()) {
      // Walked by hand: a pointer lookup throws on an array where an object was expected.
      const nlohmann::json* at = &reply.json;
      for (const char* key : {"endpoints", "v1", "signalk-ws"}) {
        auto it = at->is_object() ? at->find(key) : at->end();
        if (!at->is_object() || it == at->end()) {
          at = nullptr;
          break;
        }
        at = &*it;
      }
      if (at && at->is_string()) up = url_tls_port(at->get<std::string>());
    }
    if (up && up->first) {
      const ServerTarget tls_target{server, up->second, true};
      auto r2 = co_await signalk_get(host, id, tls_target, "/signalk");
      if (auto* e = std::get_if<HttpError>(&r2)) co_return outcome_of(*e, server, up->second);
      target = tls_target;
      r = std::move(r2);
    }
  }
  const auto& reply = std::get<HttpReply>(r);
  if (!(reply.status == 200 && reply.json.is_object() && reply.json.contains("endpoints")))
    co_return attempt::Failure{
        fill_in("Something answers at {} on port {}, but it isn't a Signal K server. Is the port right? It's usually "
                "3000.",
                {server, std::to_string(port)}),
        "GET " + base_url(target) + "/signalk: HTTP " + std::to_string(reply.status)};
  // Once pinned, never back to plain HTTP.
  if (!target.tls && first_pin)
    co_return attempt::Failure{fill_in("The Signal K server at {} used to encrypt the connection, and now it doesn't. "
                                       "If its settings were changed on purpose, remove this connection and add it "
                                       "again.",
                                       {server}),
                               "the server offers only a plain connection now"};
  host.setters().set_encrypted(id, target.tls);
  auto token = signalk_token_for(host, id);
  if (!token) {
    auto probe = co_await signalk_get(host, id, target, "/signalk/v1/api/vessels/self");
    if (auto* e = std::get_if<HttpError>(&probe)) co_return outcome_of(*e, server, target.port);
    if (auto s = std::get<HttpReply>(probe).status; s == 401 || s == 403) co_return attempt::TokenRequired{target};
  }
  const auto pin = signalk_pin(host, id);
  co_return co_await signalk_stream(host, id, target, pin, token);
}

awaitable<void> run_signalk_connection(LinkHost host, std::string id, std::string label, std::string server,
                                       std::uint16_t port) {
  register_status(host, id, "signalk", label, server + ":" + std::to_string(port));
  auto delay = std::chrono::seconds(1);
  for (;;) {
    const auto began = std::chrono::steady_clock::now();
    AttemptOutcome outcome;
    // A server's data that trips a library check ends this attempt, not the core's loop;
    // cancellation still goes through.
    try {
      outcome = co_await signalk_attempt(host, id, server, port);
    } catch (const boost::system::system_error&) {
      throw;
    } catch (const std::exception& e) {
      outcome = attempt::Failure{fill_in("Can't reach the Signal K server at {}.", {server}), e.what()};
    }
    co_await check_aborted();
    if (auto* f = std::get_if<attempt::Failure>(&outcome)) {
      host.setters().set_retrying(id, f->message, f->detail);
      if (std::chrono::steady_clock::now() - began > 30s) delay = 1s;
      co_await sleep_for(delay);
      delay = std::min(delay * 2, std::chrono::seconds(15));
    } else if (auto* c = std::get_if<attempt::NewCertificate>(&outcome)) {
      co_await certificate_changed(host, id, server, c->fingerprint);
      delay = 1s;
    } else {
      co_await access_request_flow(host, id, std::get<attempt::TokenRequired>(outcome).target);
      delay = 1s;
    }
  }
}

}  // namespace navorin::connections
