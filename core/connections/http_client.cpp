/*
 * Carries out one HTTP request over a connection of its own and turns the bytes that come back
 * into a status, a location, a body and its JSON. http_request drives it: connect_within opens
 * TCP, handshake_within adds TLS and judges the pin, exchange writes the request and reads the
 * answer, and parse_reply takes that answer apart. Network failures travel as HttpError values,
 * not exceptions. Each stage has its own time limit, and a timer in http_request races the whole.
 * The text helpers below keep no state, and connect_within and handshake_within also serve callers
 * outside this client.
 */
#include "connections/http_client.h"

#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <openssl/ssl.h>

#include "base/base.h"
#include "connections/http_transport.h"

namespace navorin::connections {

template <typename T>
using awaitable = boost::asio::awaitable<T>;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;
using tcp = asio::ip::tcp;
// Makes an operation return its error code as the first tuple element instead of throwing it.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// Touches only A to Z, so the result does not depend on the locale.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}
// Returns a view into the same bytes, valid only as long as they are.
std::string_view trim(std::string_view s) {
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  while (!s.empty() && white(s.back())) s.remove_suffix(1);
  return s;
}
// Strict check: truncated and overlong sequences, surrogates and code points above 0x10FFFF are
// all refused. Empty text is valid.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte tells how many continuation bytes follow (n) and supplies the top bits of the
    // code point.
    if ((c & 0xe0) == 0xc0) n = 1, cp = c & 0x1f;
    else if ((c & 0xf0) == 0xe0) n = 2, cp = c & 0x0f;
    else if ((c & 0xf8) == 0xf0) n = 3, cp = c & 0x07;
    else return false;
    // i + n is the index of the sequence's last byte, so a lone C3 at the end (i = 0, n = 1, size
    // 1) stops here before anything is read past the end.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    // A value that would fit in a shorter form is overlong: C0 80 decodes to 0, below 0x80, and is
    // refused.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}
// An unsigned number in `base` with an optional leading '+'; nothing on any other character,
// emptiness or overflow.
std::optional<std::uint64_t> read_unsigned(std::string_view s, int base) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                               : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    // Tests for overflow before multiplying. In base 10, 1844674407370955161 may still take a
    // final 5, which gives UINT64_MAX exactly; with a 6 the limit drops by one and the number is
    // refused.
    if (v > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  return v;
}

// Joins the chunks of a chunked body: "4\r\nWiki\r\n0\r\n\r\n" gives "Wiki". It is lenient: a
// missing or unreadable size line ends the decoding, and what was gathered so far is returned.
// Trailers after the zero chunk are ignored.
std::string dechunk(std::string_view in) {
  std::string out;
  while (in.size() >= 2) {
    auto eol = in.find("\r\n");
    if (eol == std::string_view::npos) break;
    std::string_view line = in.substr(0, eol);
    // An emptied line yields no size, so the loop ends at the check below.
    if (!valid_utf8(line)) line = {};
    // Anything after a semicolon is a chunk extension and plays no part in the size.
    if (auto semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    auto size = read_unsigned(trim(line), 16);
    if (!size || *size == 0) break;
    in.remove_prefix(eol + 2);
    // The reply was cut inside this chunk, by the cap or by the server; the part that arrived is
    // kept.
    if (in.size() < *size) {
      out.append(in);
      break;
    }
    out.append(in.substr(0, *size));
    // The extra 2 skips the CRLF that closes the chunk's data, and the minimum covers data that
    // ends without it. The size is at most in.size() here, so the sum cannot wrap.
    in.remove_prefix(std::min<std::size_t>(in.size(), *size + 2));
  }
  return out;
}

// Works on the plain and the TLS stream alike. It sets no time limit itself: the caller must have
// armed the stream's expiry, which shows up here as beast's timeout error.
template <typename Stream>
awaitable<HttpResult> exchange(Stream& s, const std::string& request) {
  auto [wec, wn] = co_await asio::async_write(s, asio::buffer(request), kTuple);
  if (wec == beast::error::timeout) co_return HttpError{http_error::Failed{"timed out"}};
  if (wec) co_return HttpError{http_error::Failed{wec.message()}};
  if (wn == 0 && !request.empty()) co_return HttpError{http_error::Failed{"write zero"}};
  std::string got;
  std::array<char, kHttpReadStep> step{};
  for (;;) {
    auto [rec, n] = co_await s.async_read_some(asio::buffer(step), kTuple);
    // Appended before the error is looked at, so bytes delivered along with an error are not lost.
    got.append(step.data(), n);
    if (rec) {
      if (rec == beast::error::timeout) co_return HttpError{http_error::Failed{"timed out"}};
      // Once something has arrived, an error other than a timeout counts as the end of the reply,
      // for instance a TLS server that drops the connection without a closing message. A close
      // with no bytes at all falls through and becomes NotHttp.
      if (got.empty() && rec != asio::error::eof) co_return HttpError{http_error::Failed{rec.message()}};
      break;
    }
    if (n == 0) break;
    // Checked after appending, so the text can reach 65536 + 8192 = 73728 bytes. Hitting the cap
    // is not an error; what was read is parsed as it stands.
    if (got.size() > kHttpReplyCap) break;
  }
  auto reply = parse_reply(got);
  if (!reply) co_return HttpError{http_error::NotHttp{}};
  co_return std::move(*reply);
}

}  // namespace

awaitable<std::optional<HttpError>> connect_within(beast::tcp_stream& s, const ServerTarget& t) {
  auto ex = co_await asio::this_coro::executor;
  tcp::resolver resolver(ex);
  asio::steady_timer limit(ex, kConnectLimit);
  // An IPv6 literal may come in brackets; the resolver wants it bare.
  std::string host = t.host;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string service = std::to_string(t.port);
  // Lookup and connect form one operation, so both count against the single limit. Given the whole
  // result list, async_connect tries the addresses in turn until one accepts.
  auto attempt = [&]() -> awaitable<boost::system::error_code> {
    auto [rerr, results] = co_await resolver.async_resolve(host, service, kTuple);
    if (rerr) co_return rerr;
    if (results.empty()) co_return asio::error::host_not_found;
    auto [cerr, ep] = co_await s.async_connect(results, kTuple);
    co_return cerr;
  };
  // Whichever side finishes first cancels the other; index 1 means that the timer won.
  auto r = co_await (attempt() || limit.async_wait(kTuple));
  if (r.index() == 1) co_return HttpError{http_error::Failed{"connection timed out"}};
  auto ec = std::get<0>(r);
  if (!ec) co_return std::nullopt;
  if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
      ec == asio::error::no_data)
    co_return HttpError{http_error::Failed{"could not resolve to any address"}};
  co_return HttpError{http_error::Failed{ec.message()}};
}

awaitable<std::optional<HttpError>> handshake_within(TlsStream& s, const ServerTarget& t, Pinned& pinned) {
  // Has to come before the handshake, because the server name is sent in its first message.
  if (auto bad = set_tls_server_name(s.native_handle(), t.host)) co_return HttpError{http_error::TlsFailed{*bad}};
  beast::get_lowest_layer(s).expires_after(kHandshakeLimit);
  auto [ec] = co_await s.async_handshake(asio::ssl::stream_base::client, kTuple);
  // Clears the handshake's limit so that it cannot cut off later traffic; the caller sets a new
  // expiry for what follows.
  beast::get_lowest_layer(s).expires_never();
  if (!ec) co_return std::nullopt;
  if (ec == beast::error::timeout) co_return HttpError{http_error::Failed{"TLS handshake timed out"}};
  // Our verifier's refusal is told by the verification result, never by the error's wording.
  const auto seen = pinned.seen->seen();
  // Both signs are needed: OpenSSL's result says that an application check failed, and the pin's
  // own record says that it did the refusing.
  const bool refused = SSL_get_verify_result(s.native_handle()) == X509_V_ERR_APPLICATION_VERIFICATION &&
                       pinned.seen->was_refused();
  // With pin A and a server showing B, the refusal becomes CertChanged carrying B. A connection
  // that breaks during the handshake was not refused and keeps its own message under TlsFailed.
  if (pinned.pin && seen && *seen != *pinned.pin && refused) co_return HttpError{http_error::CertChanged{*seen}};
  co_return HttpError{http_error::TlsFailed{refused ? std::string(kCertChangedText) : ec.message()}};
}

// Parameters are taken by value because the coroutine may run after the caller's arguments are
// gone.
awaitable<HttpResult> http_request(ServerTarget target, std::string method, std::string path,
                                   std::optional<std::string> pin, std::optional<nlohmann::json> body) {
  auto ex = co_await asio::this_coro::executor;
  const std::string request = http_request_text(target, method, path, body);
  asio::steady_timer overall(ex, kRequestLimit);
  // Boxed: the awaitable operators would flatten a variant result into their own.
  struct Boxed {
    HttpResult r;
  };
  auto work = [&]() -> awaitable<Boxed> {
    beast::tcp_stream tcp_s(ex);
    if (auto e = co_await connect_within(tcp_s, target)) co_return Boxed{*e};
    // Counted from the end of the connect, while `overall` started before it. After a 20 ms
    // connect this expires at about 9.97 s, ahead of the timer; after a 1 s connect it would come
    // at 10.95 s and the timer wins. The caller reads "timed out" either way.
    const auto deadline = std::chrono::steady_clock::now() + kRequestLimit - std::chrono::milliseconds(50);
    if (!target.tls) {
      tcp_s.expires_at(deadline);
      auto r = co_await exchange(tcp_s, request);
      co_return Boxed{std::move(r)};
    }
    Pinned pinned{std::move(pin)};
    // Declared outside the try block, and before the stream, so that it outlives the stream that
    // uses it.
    std::optional<asio::ssl::context> ctx;
    try {
      ctx.emplace(pinned_tls_context(pinned));
    } catch (const boost::system::system_error& e) {
      co_return Boxed{HttpError{http_error::TlsFailed{e.code().message()}}};
    }
    TlsStream tls(std::move(tcp_s), *ctx);
    if (auto e = co_await handshake_within(tls, target, pinned)) co_return Boxed{*e};
    // The handshake left the stream without a limit, so the deadline is armed here.
    beast::get_lowest_layer(tls).expires_at(deadline);
    auto r = co_await exchange(tls, request);
    // Only a parsed reply carries the fingerprint; a failed exchange returns its error alone.
    if (auto* reply = std::get_if<HttpReply>(&r)) reply->server_cert_sha256 = pinned.seen->seen();
    co_return Boxed{std::move(r)};
  };
  auto r = co_await (work() || overall.async_wait(kTuple));
  if (r.index() == 1) co_return HttpError{http_error::Failed{"timed out"}};
  co_return std::move(std::get<0>(r).r);
}

std::string http_request_text(const ServerTarget& target, std::string_view method, std::string_view path,
                              const std::optional<nlohmann::json>& body) {
  const std::string body_text = body ? body->dump() : std::string();
  std::string out;
  out.append(method).append(" ").append(path).append(" HTTP/1.1\r\nHost: ").append(host_port(target));
  // "Connection: close" is essential: exchange reads until the server closes, and a connection
  // kept alive would hold it until the deadline.
  out.append("\r\nUser-Agent: Navorin/0.1.0\r\nAccept: application/json\r\nConnection: close\r\n");
  // Other methods state a length even without a body; an empty POST sends "Content-Length: 0".
  if (method != "GET")
    out.append("Content-Type: application/json\r\nContent-Length: ").append(std::to_string(body_text.size())).append("\r\n");
  out.append("\r\n").append(body_text);
  return out;
}

std::optional<HttpReply> parse_reply(std::string_view bytes) {
  // The head ends at the first empty line; lines may end in CRLF or a bare LF.
  std::size_t pos = 0;
  // Each call moves `pos` past the line it returns, so after the empty line `pos` is the start of
  // the body. A last line with no LF counts as not there.
  auto next_line = [&]() -> std::optional<std::string_view> {
    auto eol = bytes.find('\n', pos);
    if (eol == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = eol + 1;
    return line;
  };
  auto status_line = next_line();
  if (!status_line) return std::nullopt;
  std::string_view sl = *status_line;
  // The shortest status line accepted is "HTTP/1.1 200", 12 characters: the minor version at index
  // 7, a space at 8 and the status at 9 to 11.
  if (sl.size() < 12 || sl.substr(0, 7) != "HTTP/1." || sl[7] < '0' || sl[7] > '9' || sl[8] != ' ') return std::nullopt;
  // The reason text is optional, but a fourth digit is not allowed: "HTTP/1.1 2000" is refused.
  if (sl.size() > 12 && sl[12] != ' ') return std::nullopt;
  std::uint16_t status = 0;
  for (int i = 9; i < 12; ++i) {
    if (sl[i] < '0' || sl[i] > '9') return std::nullopt;
    status = static_cast<std::uint16_t>(status * 10 + (sl[i] - '0'));
  }
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  for (;;) {
    auto line = next_line();
    if (!line) return std::nullopt;  // no empty line yet
    if (line->empty()) break;
    auto colon = line->find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    auto name = line->substr(0, colon);
    // Only token characters may form a name, so a space before the colon makes the whole reply
    // invalid.
    for (char c : name)
      if (c <= ' ' || c >= 127 || c == '(' || c == ')' || c == ',' || c == '/' || c == ';' || c == '<' || c == '>' ||
          c == '=' || c == '?' || c == '@' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"' || c == '\\')
        return std::nullopt;
    // The 49th header line refuses the reply; 48 are accepted.
    if (fields.size() == 48) return std::nullopt;
    fields.emplace_back(name, line->substr(colon + 1));
  }
  // Where a header is repeated, the first one counts.
  auto field = [&](std::string_view name) -> std::optional<std::string_view> {
    for (auto& [n, v] : fields)
      if (iequals(n, name)) return v;
    return std::nullopt;
  };
  HttpReply out;
  out.status = status;
  if (auto loc = field("location"); loc && valid_utf8(*loc)) out.location = std::string(trim(*loc));
  bool chunked = false;
  // Only the single word counts, in any letter case; a list such as "gzip, chunked" leaves the
  // body undecoded.
  if (auto te = field("transfer-encoding"); te && valid_utf8(*te)) chunked = iequals(trim(*te), "chunked");
  std::string_view rest = bytes.substr(pos);
  std::string body;
  // Chunked framing takes precedence, and Content-Length is then not consulted.
  if (chunked) {
    body = dechunk(rest);
  } else {
    std::optional<std::uint64_t> length;
    if (auto cl = field("content-length"); cl && valid_utf8(*cl)) length = read_unsigned(trim(*cl), 10);
    // A length beyond what arrived gives what there is, and a missing or unreadable length gives
    // everything after the head.
    body = std::string(length ? rest.substr(0, std::min<std::uint64_t>(*length, rest.size())) : rest);
  }
  // A deep document reads as no JSON: it would overflow the stack of whatever walks it next.
  out.json = trim(body).empty() || json_nested_deeper(body) ? nlohmann::json() : nlohmann::json::parse(body, nullptr, false);
  // The parser was told not to throw and marks bad text as discarded. Turning that into null lets
  // an HTML error page come back as a normal reply, its text in `body`.
  if (out.json.is_discarded()) out.json = nullptr;
  out.body = std::move(body);
  return out;
}

std::string host_port(const ServerTarget& t) {
  // A colon in the host marks an IPv6 literal: ::1 with port 3000 becomes "[::1]:3000". One
  // already in brackets is left as it is.
  const bool bracket = t.host.find(':') != std::string::npos && (t.host.empty() || t.host.front() != '[');
  return (bracket ? "[" + t.host + "]" : t.host) + ":" + std::to_string(t.port);
}
std::string base_url(const ServerTarget& t) { return std::string(t.tls ? "https" : "http") + "://" + host_port(t); }
std::string stream_url(const ServerTarget& t) {
  return std::string(t.tls ? "wss" : "ws") + "://" + host_port(t) + "/signalk/v1/stream?subscribe=all";
}

std::optional<std::pair<bool, std::uint16_t>> url_tls_port(std::string_view url) {
  auto sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  std::string scheme;
  for (char c : url.substr(0, sep)) scheme.push_back(lower_ascii(c));
  bool tls = false;
  if (scheme == "wss" || scheme == "https") tls = true;
  else if (scheme != "ws" && scheme != "http") return std::nullopt;
  std::string_view authority = url.substr(sep + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto b = authority.find(']'); b != std::string_view::npos) authority = authority.substr(b + 1);
  auto colon = authority.find(':');
  if (colon == std::string_view::npos) return std::make_pair(tls, static_cast<std::uint16_t>(tls ? 443 : 80));
  auto port = read_unsigned(authority.substr(colon + 1), 10);
  // An empty port, one with other characters or one above 65535 gives nothing, not the scheme's
  // default.
  if (!port || *port > 65535) return std::nullopt;
  return std::make_pair(tls, static_cast<std::uint16_t>(*port));
}

}  // namespace navorin::connections
