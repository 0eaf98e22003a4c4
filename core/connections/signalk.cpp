#include "connections/signalk.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "vessel/signalk.h"

namespace navorin::connections {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;
using tcp = asio::ip::tcp;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

awaitable<void> check_aborted() {
  auto cs = co_await asio::this_coro::cancellation_state;
  if (cs.cancelled() != asio::cancellation_type::none) throw boost::system::system_error(asio::error::operation_aborted);
}

std::string fill(std::string pattern, const std::string& a, const std::string& b = {}) {
  auto at = pattern.find("{}");
  if (at != std::string::npos) pattern.replace(at, 2, a);
  at = pattern.find("{}");
  if (at != std::string::npos) pattern.replace(at, 2, b);
  return pattern;
}

awaitable<std::optional<IoError>> open_tcp(tcp::socket& sock, const std::string& host, std::uint16_t port) {
  auto ex = co_await asio::this_coro::executor;
  tcp::resolver resolver(ex);
  asio::steady_timer timer(ex, 5s);
  auto attempt = [&]() -> awaitable<boost::system::error_code> {
    auto [rerr, results] = co_await resolver.async_resolve(host, std::to_string(port), kTuple);
    if (rerr) co_return rerr;
    auto [cerr, ep] = co_await asio::async_connect(sock, results, kTuple);
    co_return cerr;
  };
  auto r = co_await (attempt() || timer.async_wait(kTuple));
  co_await check_aborted();
  if (r.index() == 1) co_return IoError{asio::error::timed_out, "connection timed out"};
  if (auto ec = std::get<0>(r)) co_return IoError{ec, {}};
  co_return std::nullopt;
}

struct Failure {
  std::string message;
  std::optional<std::string> detail;
};
struct TokenRequired {};
using Outcome = std::variant<Failure, TokenRequired>;

// The stream until it ends.
awaitable<Outcome> stream(const LinkHost& host, const std::string& id, const std::string& server, std::uint16_t port,
                          const std::optional<std::string>& token) {
  auto ex = co_await asio::this_coro::executor;
  websocket::stream<beast::tcp_stream> ws(ex);
  if (auto e = co_await open_tcp(beast::get_lowest_layer(ws).socket(), server, port))
    co_return Failure{reader_error_message(*e, server, port), e->what()};
  ws.set_option(websocket::stream_base::decorator([&token](websocket::request_type& req) {
    // A token that is not a valid header value is left out rather than sent broken.
    if (token && token->find_first_of("\r\n") == std::string::npos) req.set(http::field::authorization, "Bearer " + *token);
  }));
  ws.read_message_max(vessel::kMaxDeltaBytes + 1);
  websocket::response_type res;
  beast::get_lowest_layer(ws).expires_after(5s);
  auto [hec] = co_await ws.async_handshake(res, server + ":" + std::to_string(port), "/signalk/v1/stream?subscribe=all", kTuple);
  co_await check_aborted();
  beast::get_lowest_layer(ws).expires_never();
  if (hec == beast::error::timeout)
    co_return Failure{fill("The Signal K server at {} didn't answer. Is it running?", server), "no WebSocket answer within 5 s"};
  if (hec) {
    if (res.result_int() == 401 || res.result_int() == 403) co_return TokenRequired{};
    co_return Failure{fill("Can't connect to {} on port {}.", server, std::to_string(port)), hec.message()};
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
  auto reading = [&]() -> awaitable<Outcome> {
    beast::flat_buffer buffer;
    for (;;) {
      auto [ec, n] = co_await ws.async_read(buffer, kTuple);
      if (ec == websocket::error::closed || ec == asio::error::eof || ec == http::error::end_of_stream) {
        if (ec != websocket::error::closed)
          co_return Failure{fill("The Signal K server at {} closed the connection.", server), "closed"};
        if (ws.reason().code == websocket::close_code::policy_error) co_return TokenRequired{};
        co_return Failure{fill("The Signal K server at {} closed the connection.", server), "closed"};
      }
      if (ec) co_return Failure{fill("The connection to the Signal K server at {} dropped.", server), ec.message()};
      if (!ws.got_text()) {
        buffer.consume(buffer.size());
        continue;
      }
      const auto now = host.mono_now();
      auto text = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      auto got = vessel::read_signalk_delta(reader, text, unix_time_ms());
      std::lock_guard l(*host.mutex);
      auto it = host.statuses->find(id);
      if (it == host.statuses->end()) continue;
      auto& s = it->second;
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
  co_return std::get<0>(std::move(r));
}

}  // namespace

awaitable<std::variant<HttpReply, IoError>> http_get(std::string host, std::uint16_t port, std::string path) {
  auto ex = co_await asio::this_coro::executor;
  beast::tcp_stream s(ex);
  if (auto e = co_await open_tcp(s.socket(), host, port)) co_return *e;
  http::request<http::empty_body> req(http::verb::get, path, 11);
  req.set(http::field::host, host + ":" + std::to_string(port));
  req.set(http::field::accept, "application/json");
  req.set(http::field::connection, "close");
  s.expires_after(10s);
  auto [wec, wn] = co_await http::async_write(s, req, kTuple);
  co_await check_aborted();
  if (wec) co_return IoError{wec, {}};
  beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kMaxHttpBody);
  parser.header_limit(16 * 1024);
  auto [rec, rn] = co_await http::async_read(s, buf, parser, kTuple);
  co_await check_aborted();
  if (rec == beast::error::timeout) co_return IoError{asio::error::timed_out, "no answer within 10 s"};
  if (rec) co_return IoError{rec, rec.category() == http::make_error_code(http::error::bad_version).category() ? "not an HTTP answer" : ""};
  HttpReply out;
  auto& res = parser.get();
  out.status = res.result_int();
  if (auto loc = res.find(http::field::location); loc != res.end()) out.location = std::string(loc->value());
  out.body = std::move(res.body());
  co_return out;
}

awaitable<void> run_signalk_connection(LinkHost host, std::string id, std::string label, std::string server,
                                       std::uint16_t port) {
  register_status(host, id, "signalk", label, server + ":" + std::to_string(port));
  auto delay = 1s;
  for (;;) {
    const auto began = std::chrono::steady_clock::now();
    Outcome outcome = Failure{};
    auto reply = co_await http_get(server, port, "/signalk");
    if (auto* e = std::get_if<IoError>(&reply)) {
      outcome = Failure{reader_error_message(*e, server, port), e->what()};
    } else {
      auto& r = std::get<HttpReply>(reply);
      auto doc = nlohmann::json::parse(r.body, nullptr, false);
      const bool signalk = r.status == 200 && doc.is_object() && doc.contains("endpoints");
      if (!signalk) {
        outcome = Failure{fill("Something answers at {} on port {}, but it isn't a Signal K server. Is the port right? "
                               "It's usually 3000.",
                               server, std::to_string(port)),
                          "GET http://" + server + ":" + std::to_string(port) + "/signalk: HTTP " + std::to_string(r.status)};
      } else {
        host.setters().set_encrypted(id, false);
        std::optional<std::string> tok;
        {
          std::lock_guard l(*host.mutex);
          if (host.token_for) tok = host.token_for(id);
        }
        bool go = true;
        if (!tok) {
          auto probe = co_await http_get(server, port, "/signalk/v1/api/vessels/self");
          if (auto* e = std::get_if<IoError>(&probe)) {
            outcome = Failure{reader_error_message(*e, server, port), e->what()};
            go = false;
          } else if (auto s = std::get<HttpReply>(probe).status; s == 401 || s == 403) {
            outcome = TokenRequired{};
            go = false;
          }
        }
        if (go) outcome = co_await stream(host, id, server, port, tok);
      }
    }
    if (auto* f = std::get_if<Failure>(&outcome)) {
      host.setters().set_retrying(id, f->message, f->detail);
    } else {
      // Access requests are not made by this client yet: the server's own users page is the way in.
      host.setters().set_retrying(id, fill("The Signal K server at {} wants a login before it shares its data.", server),
                                  std::string("HTTP 401"));
    }
    if (std::chrono::steady_clock::now() - began > 30s) delay = 1s;
    asio::steady_timer t(co_await asio::this_coro::executor, delay);
    co_await t.async_wait(asio::use_awaitable);
    delay = std::min(delay * 2, std::chrono::seconds(15));
  }
}

}  // namespace navorin::connections
