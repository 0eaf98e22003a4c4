/*
 * Checks the HTTP client, the wording of its errors, the access request texts and the certificate
 * helpers. Parsing and formatting are tested on plain strings, while the request tests talk over
 * real loopback sockets to a server on a second thread. run_request drives one request to its end
 * on an io_context of its own, so each test gets a finished HttpResult to inspect. Threads are
 * joined before a test ends, which requires that a client really connects to each test server.
 */
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <openssl/ssl.h>

#include "connections/http_client.h"
#include "connections/signalk_access.h"
#include "connections/signalk_messages.h"
#include "connections/signalk_pins.h"

namespace navorin::connections {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Each case gives raw reply bytes and the compact JSON expected from them. An empty json means the
// bytes must be refused as not HTTP, while the text "null" means a valid reply whose body gave no
// JSON.
TEST(HttpReply, HeadAndBody) {
  struct Case {
    std::string bytes;
    std::optional<std::string> json;  // compact; nothing: not HTTP
    std::optional<std::string> location = std::nullopt;
  };
  // A Content-Length is a limit and not a promise: 50 announced with 9 bytes present still yields
  // those 9, and a bare "-" is ignored so that the whole rest is read. In the second chunked case
  // the size A announces 10 bytes, but only "2]" follows, and the pieces still join to [1,2].
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}", R"({"a":1})"},
      // Content-Length shorter and longer than what came.
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,2]    ", "[1,2]"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n[1,2,3,4]", "[1,2,3,4]"},
      {"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n[1,2]xx", "[1,2]"},
      {"HTTP/1.1 200 OK\r\nContent-Length: -\r\n\r\n[1,2]", "[1,2]"},
      {"HTTP/1.1 200 OK\r\n\r\n{\"a\":1} trailing", "null"},
      {"HTTP/1.1 204 No Content\r\n\r\n", "null"},
      // Chunked in any case, an extension after ';', a last chunk cut short.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4;x=y\r\n[12]\r\n0\r\n\r\n", "[12]"},
      {"HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\n[1,\r\nA\r\n2]", "[1,2]"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n4\r\n[12]\r\n0\r\n\r\n", "null"},
      {"HTTP/1.1 301 Moved\r\nLOCATION:   https://x:3443/signalk  \r\n\r\n", "null", "https://x:3443/signalk"},
      {"HTTP/1.1 301 Moved\r\nLocation: \xff\xfe\r\n\r\n", "null"},
      {"HTTP/1.0 200 OK\nContent-Length: 2\n\n[]", "[]"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", std::nullopt},  // no empty line
      {"\x15\x03\x03\x00\x02\x02\x46", std::nullopt},
      {"HTTP/1.1 2x0 OK\r\n\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = parse_reply(c.bytes);
    // Whether a reply was parsed at all is compared first, because the checks below dereference
    // both optionals.
    ASSERT_EQ(r.has_value(), c.json.has_value()) << c.bytes;
    if (!r) continue;
    EXPECT_EQ(r->json.dump(), *c.json) << c.bytes;
    EXPECT_EQ(r->location, c.location) << c.bytes;
  }
}

// The limit is on the number of header fields: 48 pass, and one more makes the whole reply
// unreadable instead of dropping the extra field.
TEST(HttpReply, FortyEightFieldsAtMost) {
  auto with = [](int n) {
    std::string s = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < n; ++i) s += "X-" + std::to_string(i) + ": v\r\n";
    return s + "\r\n[]";
  };
  EXPECT_TRUE(parse_reply(with(48)));
  EXPECT_FALSE(parse_reply(with(49)));
}

TEST(HttpRequest, Text) {
  const ServerTarget v6{"fe80::1", 3000, false};
  EXPECT_EQ(host_port(v6), "[fe80::1]:3000");
  // A host that already has its brackets must not get a second pair.
  EXPECT_EQ(host_port({"[fe80::1]", 3000, false}), "[fe80::1]:3000");
  EXPECT_EQ(base_url({"boat.local", 3443, true}), "https://boat.local:3443");
  EXPECT_EQ(stream_url({"boat.local", 3000, false}), "ws://boat.local:3000/signalk/v1/stream?subscribe=all");
  EXPECT_EQ(http_request_text(v6, "GET", "/signalk", std::nullopt),
            "GET /signalk HTTP/1.1\r\nHost: [fe80::1]:3000\r\nUser-Agent: Navorin/0.1.0\r\nAccept: application/json\r\n"
            "Connection: close\r\n\r\n");
  // A POST without a body still states a length of 0, whereas the GET above carries neither a type
  // nor a length.
  EXPECT_EQ(http_request_text(v6, "POST", "/a", std::nullopt).find("Content-Type: application/json\r\nContent-Length: 0\r\n\r\n") !=
                std::string::npos,
            true);
  auto with_body = http_request_text(v6, "POST", "/a", nlohmann::json{{"k", "v"}});
  // The 9 is the byte count of {"k":"v"} in compact form, so the length and the dumped body must
  // come from the same text.
  EXPECT_TRUE(with_body.ends_with("Content-Length: 9\r\n\r\n{\"k\":\"v\"}"));
}

TEST(HttpRequest, UrlTlsPort) {
  using P = std::optional<std::pair<bool, std::uint16_t>>;
  // The scheme is matched in any case and supplies the port when none is written, 443 for WSS. A
  // port may have a plus sign and leading zeros (+0080 is 80), but an empty one, or 65536, one
  // above the largest port, is refused. So are other schemes and a URL without a scheme.
  const std::vector<std::pair<std::string, P>> cases = {
      {"https://[::1]:8443/x", P{{true, 8443}}},
      {"WSS://boat.local/signalk/v1/stream", P{{true, 443}}},
      {"ws://boat.local:3000", P{{false, 3000}}},
      {"http://h:+0080?x", P{{false, 80}}},
      {"ftp://boat.local:21/", std::nullopt},
      {"http://boat.local:/", std::nullopt},
      {"http://boat.local:65536/", std::nullopt},
      {"boat.local:3000", std::nullopt},
  };
  for (auto& [url, want] : cases) EXPECT_EQ(url_tls_port(url), want) << url;
}

// A one-shot server on 127.0.0.1 that sends `reply` and closes.
struct OneShot {
  asio::io_context io;
  // Port 0 lets the system choose a free port. The acceptor listens as soon as it is constructed,
  // so a client may connect before the thread reaches accept.
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
  std::string got;
  std::thread thread;
  explicit OneShot(std::string reply) {
    thread = std::thread([this, reply] {
      tcp::socket s(io);
      acceptor.accept(s);
      std::array<char, 4096> buf{};
      boost::system::error_code ec;
      // Reads until the empty line that ends the request head; the head may arrive in several
      // pieces.
      while (got.find("\r\n\r\n") == std::string::npos) {
        auto n = s.read_some(asio::buffer(buf), ec);
        if (ec) return;
        got.append(buf.data(), n);
      }
      // The error goes into ec because a client that stops reading early can make this write fail,
      // and an exception leaving the thread would end the process.
      asio::write(s, asio::buffer(reply), ec);
    });
  }
  std::uint16_t port() const { return acceptor.local_endpoint().port(); }
  // The thread waits in accept until somebody connects, so a OneShot that no test contacts would
  // block here for good.
  ~OneShot() { thread.join(); }
};

HttpResult run_request(const ServerTarget& target) {
  asio::io_context io;
  // If the coroutine ends by an exception, detached drops it and this placeholder stays, so the
  // test sees a failure and not an empty result.
  HttpResult out = HttpError{http_error::Failed{"not run"}};
  asio::co_spawn(io, [&]() -> asio::awaitable<void> {
    // Named variables live in the coroutine's frame and so last across the whole co_await.
    std::string m = "GET", p = "/signalk";
    std::optional<std::string> pin;
    std::optional<nlohmann::json> body;
    out = co_await http_request(target, m, p, pin, body);
  }, asio::detached);
  // Returns only when the request has finished, which keeps the references to target and out valid
  // for the coroutine.
  io.run();
  return out;
}

TEST(HttpRequest, ReplyIsCappedAndGarbageIsNotHttp) {
  {
    // The body is 100002 bytes, well past the cap. Going over it is not an error: the head is
    // still parsed and the status reported.
    std::string big = "HTTP/1.1 200 OK\r\n\r\n[" + std::string(100000, '1') + "]";
    OneShot server(big);
    auto r = run_request({"127.0.0.1", server.port(), false});
    ASSERT_TRUE(std::holds_alternative<HttpReply>(r));
    EXPECT_EQ(std::get<HttpReply>(r).status, 200);
    EXPECT_TRUE(std::get<HttpReply>(r).json.is_null());  // cut near 64 KiB
  }
  {
    // An SSH greeting stands for any service that answers on the port without speaking HTTP.
    OneShot server("SSH-2.0-OpenSSH\r\n");
    auto r = run_request({"127.0.0.1", server.port(), false});
    ASSERT_TRUE(std::holds_alternative<HttpError>(r));
    EXPECT_TRUE(std::holds_alternative<http_error::NotHttp>(std::get<HttpError>(r)));
    EXPECT_TRUE(server.got.starts_with("GET /signalk HTTP/1.1\r\nHost: 127.0.0.1:"));
  }
}

// The brackets belong to the Host text only and must come off before the address is used to
// connect.
TEST(HttpRequest, BracketedAddress) {
  OneShot server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  auto r = run_request({"[127.0.0.1]", server.port(), false});
  ASSERT_TRUE(std::holds_alternative<HttpReply>(r));
  EXPECT_TRUE(std::get<HttpReply>(r).json.is_object());
}

TEST(HttpRequest, RefusedReadsAsNothingAnswering) {
  // The acceptor is closed at the end of the inner block, which leaves a port number that was just
  // free and has no listener.
  std::uint16_t port;
  {
    asio::io_context io;
    tcp::acceptor a(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    port = a.local_endpoint().port();
  }
  auto r = run_request({"127.0.0.1", port, false});
  ASSERT_TRUE(std::holds_alternative<HttpError>(r));
  auto [message, detail] = http_error_text(std::get<HttpError>(r), "127.0.0.1", port);
  EXPECT_EQ(message, "Nothing is answering at 127.0.0.1 on port " + std::to_string(port) +
                         ". Is the Signal K server on, and is the port right? It's usually 3000.");
  // The detail is the system's own wording, which differs between platforms, so only its presence
  // is checked.
  EXPECT_FALSE(detail.empty());
}

// A server that takes the request and never answers costs the caller the limit, no more.
TEST(HttpRequest, SilentServerTimesOut) {
  asio::io_context server_io;
  tcp::acceptor a(server_io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  tcp::socket held(server_io);
  // Keeping the accepted socket open in held matters: if it closed, the client would see the end
  // of the stream instead of silence.
  std::thread t([&] { a.accept(held); });
  const auto began = std::chrono::steady_clock::now();
  auto r = run_request({"127.0.0.1", a.local_endpoint().port(), false});
  const auto took = std::chrono::steady_clock::now() - began;
  // Joined before the first ASSERT, since a failed ASSERT returns from the test and destroying a
  // joinable thread ends the process.
  t.join();
  ASSERT_TRUE(std::holds_alternative<HttpError>(r));
  auto* f = std::get_if<http_error::Failed>(&std::get<HttpError>(r));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->text, "timed out");
  EXPECT_LT(took, std::chrono::seconds(12));
}

TEST(SignalkMessages, ConnectErrorWords) {
  // The input is the error text itself, with or without spaces, and a text that fits none of the
  // known kinds gets the general "Can't reach" message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Connection refused", "Nothing is answering at boat on port 3000. Is the Signal K server on, and is the port "
                             "right? It's usually 3000."},
      {"ConnectionFailed", "Nothing is answering at boat on port 3000. Is the Signal K server on, and is the port "
                           "right? It's usually 3000."},
      {"Host not found (authoritative)", "Can't find boat on this network. Check the address."},
      {"connection timed out", "The Signal K server at boat didn't answer in time."},
      {"Network is unreachable", "Can't reach the Signal K server at boat."},
  };
  for (auto& [text, want] : cases) EXPECT_EQ(connect_error_message(text, "boat", 3000), want) << text;
  auto [m, d] = http_error_text(http_error::CertChanged{"ab12"}, "boat", 3000);
  EXPECT_EQ(m, "The Signal K server at boat doesn't match the one first connected to.");
  // The fingerprint goes into the detail and stays out of the message shown first.
  EXPECT_EQ(d, "certificate SHA-256 ab12");
  EXPECT_EQ(http_error_text(http_error::NotHttp{}, "boat", 3000).second, "not an HTTP reply");
}

TEST(SignalkAccess, TextsAndIds) {
  EXPECT_EQ(client_description(std::nullopt), "Tidelark Navorin");
  EXPECT_EQ(client_description("localhost"), "Tidelark Navorin");
  EXPECT_EQ(client_description("nav-pc"), "Tidelark Navorin (nav-pc)");
  EXPECT_EQ(identifier_start("1234567890"), "12345678");
  EXPECT_EQ(identifier_start("abc"), "abc");
  // Eight characters are kept, not eight bytes: nine two-byte letters are cut to eight, which is
  // 16 bytes, and no letter is split.
  EXPECT_EQ(identifier_start("\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5"), "\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5\u00e5");
  EXPECT_EQ(approval_message({"boat", 3000, false}, "Tidelark Navorin", "0123456789"),
            "Waiting for approval. On the Signal K server's page (http://boat:3000), open Security, then Access "
            "Requests, and approve \u201cTidelark Navorin\u201d, the one whose Identifier starts 01234567.");
  const auto a = new_client_id(), b = new_client_id();
  EXPECT_NE(a, b);
  // A random UUID in text form: 32 hexadecimal digits and 4 dashes, with the version digit 4 at
  // index 14 and the variant digit fixed to 'a' at index 19.
  ASSERT_EQ(a.size(), 36u);
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
  EXPECT_EQ(a[14], '4');
  EXPECT_EQ(a[19], 'a');
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_EQ(access_request_body("id", "d").dump(), R"({"clientId":"id","description":"d","permissions":"readonly"})");
}

TEST(SignalkAccess, OnlyOriginFormHrefsArePolled) {
  for (const char* ok : {"/signalk/v1/requests/1", "/r?x=1"}) EXPECT_TRUE(usable_request_href(ok)) << ok;
  // The href ends up in the request line, so a space or line break would change the request
  // itself, and "//evil/x" would name another host. The DEL character and a fragment are refused
  // too.
  for (const char* bad : {"", "signalk/v1/requests/1", "http://evil/x", "//evil/x", "/a b", "/a\tb", "/a\r\nX: y",
                          "/a\x7f", "/a#f"})
    EXPECT_FALSE(usable_request_href(bad)) << bad;
}

TEST(SignalkPins, ServerNames) {
  asio::ssl::context ctx(asio::ssl::context::tls_client);
  SSL* ssl = SSL_new(ctx.native_handle());
  // The function returns an error text, so an empty result is success; names, bracketed and bare
  // addresses all pass.
  for (const char* ok : {"boat.local", "signalk", "192.168.1.5", "[::1]", "fe80::1"})
    EXPECT_FALSE(set_tls_server_name(ssl, ok)) << ok;
  for (const char* bad : {"bad name", "", "a..b", "-boat", "300.1.1.1"})
    EXPECT_TRUE(set_tls_server_name(ssl, bad)) << bad;
  SSL_free(ssl);
}

// Pins are compared as text, so a change in digit order or letter case would make every pin kept
// so far mismatch.
TEST(SignalkPins, Fingerprint) {
  // SHA-256 of "abc".
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace navorin::connections
