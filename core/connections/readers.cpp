/*
 * Reads lines from TCP gateways, UDP broadcasts and a local gpsd, and starts and stops the listed
 * links as the list changes. supervise_links makes a plan, and start_link spawns a coroutine per
 * link with its own cancellation signal. A reader loops over connect or bind, read and wait, hands
 * the bytes to split_lines or dispatch_line, and reports through the status map it shares with the
 * supervisor. Direct access to that map is under host.mutex, which isn't held across a co_await.
 * After a race against a timer, check_aborted must come before the result is used.
 */
#include "connections/readers.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <array>

#include "connections/signalk.h"
#include <map>

namespace navorin::connections {

namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using Clock = std::chrono::steady_clock;
// Errors come back as values, not exceptions. In a || race a failed operation therefore counts as
// finished and ends the race.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// Ends the task when it was aborted meanwhile.
awaitable<void> check_aborted() {
  auto cs = co_await asio::this_coro::cancellation_state;
  // An aborted wait made with kTuple returns like any failed one. Without this throw a reader
  // would take the abort for a lost link and report it as one.
  if (cs.cancelled() != asio::cancellation_type::none) throw boost::system::system_error(asio::error::operation_aborted);
}

IoError timed_out(std::chrono::milliseconds limit) {
  return IoError{asio::error::timed_out, "no answer within " + std::to_string(limit.count() / 1000) + " s"};
}

// Resolves and connects within the limit; an empty error on success.
awaitable<std::optional<IoError>> connect_within(tcp::socket& sock, const std::string& host, std::uint16_t port,
                                                 std::chrono::milliseconds limit) {
  auto ex = co_await asio::this_coro::executor;
  tcp::resolver resolver(ex);
  asio::steady_timer timer(ex, limit);
  auto attempt = [&]() -> awaitable<boost::system::error_code> {
    auto [rerr, results] = co_await resolver.async_resolve(host, std::to_string(port), kTuple);
    if (rerr) co_return rerr;
    auto [cerr, ep] = co_await asio::async_connect(sock, results, kTuple);
    co_return cerr;
  };
  auto r = co_await (attempt() || timer.async_wait(kTuple));
  co_await check_aborted();
  // Index 1 means the timer finished first, over lookup and connect together. The cancelled
  // attempt may have left the socket open.
  if (r.index() == 1) {
    boost::system::error_code ignored;
    sock.close(ignored);
    co_return timed_out(limit);
  }
  auto ec = std::get<0>(r);
  if (ec) co_return IoError{ec, {}};
  co_return std::nullopt;
}

// Reads until the stream ends; returns the error that ended it.
awaitable<IoError> read_stream(const LinkHost& host, tcp::socket& sock, const std::string& id, const ReaderTimes& t) {
  host.setters().mark_silent(id);
  // Made anew for a connection but kept across its reads, since TCP may cut a line between two of
  // them.
  LineSplitter splitter(false);
  std::array<char, 4096> buf;
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex);
  for (;;) {
    timer.expires_after(t.read_step);
    auto r = co_await (sock.async_read_some(asio::buffer(buf), kTuple) || timer.async_wait(kTuple));
    co_await check_aborted();
    if (r.index() == 1) {
      tick_status(host, id);
      continue;
    }
    auto [ec, n] = std::get<0>(r);
    if (ec == asio::error::eof) co_return IoError{ec, "closed by the other end"};
    if (ec) co_return IoError{ec, {}};
    split_lines(host, std::string_view(buf.data(), n), splitter, id);
    tick_status(host, id);
  }
}

// An IPv4 socket on the port for broadcasts. Without address reuse: a port another listener
// holds is refused rather than shared, so that neither side silently loses datagrams.
std::variant<udp::socket, IoError> bind_udp_port(asio::any_io_executor ex, std::uint16_t port) {
  udp::socket s(ex);
  boost::system::error_code ec;
  s.open(udp::v4(), ec);
  // A step runs only if those before it worked, so ec keeps the first error; close below gets its
  // own variable so as not to overwrite it.
  if (!ec) s.set_option(asio::socket_base::broadcast(true), ec);
  if (!ec) s.bind(udp::endpoint(asio::ip::address_v4::any(), port), ec);
  if (ec) {
    boost::system::error_code ignored;
    s.close(ignored);
    return IoError{ec, {}};
  }
  return s;
}

bool sender_is_host(const asio::ip::address& from, const std::vector<asio::ip::address>& resolved, bool local) {
  for (auto& a : resolved)
    if (a == from) return true;
  if (!local) return false;
  return from.is_loopback();
}

// After a failed TCP connect, takes the gateway's UDP broadcasts on the same port for a while.
// True when at least one datagram was taken.
awaitable<bool> listen_after_failure(const LinkHost& host, const std::string& id, const std::string& server,
                                     std::uint16_t port, const ReaderTimes& t) {
  auto ex = co_await asio::this_coro::executor;
  udp::resolver resolver(ex);
  auto [rerr, results] = co_await resolver.async_resolve(udp::v4(), server, std::to_string(port), kTuple);
  co_await check_aborted();
  const bool local = is_loopback_host(server);
  std::vector<asio::ip::address> resolved;
  if (!rerr)
    for (auto& r : results) resolved.push_back(r.endpoint().address());
  // An empty result will do for this device alone, whose datagrams sender_is_host knows by their
  // loopback address.
  if (rerr || (resolved.empty() && !local)) co_return false;
  auto bound = bind_udp_port(ex, port);
  if (!std::holds_alternative<udp::socket>(bound)) co_return false;
  auto& sock = std::get<udp::socket>(bound);
  std::vector<char> buf(65536);
  const auto began = Clock::now();
  std::optional<Clock::time_point> last;
  asio::steady_timer timer(ex);
  for (;;) {
    const auto now = Clock::now();
    // By default the first datagram has 3 s to come, and after that the silence may last 30 s.
    // Both are tested between steps of up to read_step, so the end can come about 1 s late.
    if ((!last && now - began > t.udp_first_wait) || (last && now - *last > t.udp_quiet_end)) break;
    udp::endpoint from;
    timer.expires_after(t.read_step);
    auto r = co_await (sock.async_receive_from(asio::buffer(buf), from, kTuple) || timer.async_wait(kTuple));
    co_await check_aborted();
    if (r.index() == 0 && !std::get<0>(std::get<0>(r))) {
      // Leaves last as it was, so other senders' traffic can't keep this loop from going back to
      // TCP.
      if (!sender_is_host(from.address(), resolved, local)) continue;  // dropped unread
      auto n = std::get<1>(std::get<0>(r));
      if (!last) host.setters().set_udp_sender_clear(id, from.address().to_string());
      last = Clock::now();
      for (auto line : datagram_lines(std::string_view(buf.data(), n))) dispatch_line(host, line, id);
      tick_status(host, id);
    } else if (last) {
      // Only once a datagram has come; before that the retrying status set by the caller is left
      // alone.
      tick_status(host, id);
    }
  }
  co_return last.has_value();
}

}  // namespace

awaitable<void> sleep_for(std::chrono::milliseconds d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

awaitable<void> run_tcp_connection(LinkHost host, std::string id, std::string server, std::uint16_t port,
                                   std::string label, std::string status_kind, ReaderTimes t) {
  register_status(host, id, status_kind, label, "tcp://" + server + ":" + std::to_string(port));
  auto backoff = t.backoff_first;
  auto ex = co_await asio::this_coro::executor;
  for (;;) {
    tcp::socket sock(ex);
    auto failed = co_await connect_within(sock, server, port, t.connect_limit);
    if (!failed) {
      backoff = t.backoff_first;
      host.setters().clear_errors(id);
      failed = co_await read_stream(host, sock, id, t);
    }
    boost::system::error_code ignored;
    sock.close(ignored);
    // failed is set on both paths: by the connect, or by read_stream, which returns only with an
    // error.
    host.setters().set_retrying_io(id, *failed, server, port);
    // If datagrams came and then stopped, TCP is tried again at once. If none came, the back-off
    // follows on top of the time spent listening.
    if (status_kind == "network" && co_await listen_after_failure(host, id, server, port, t)) {
      backoff = t.backoff_first;
      continue;
    }
    co_await sleep_for(backoff);
    // Doubles up to the cap: with the defaults the waits are 1, 2, 4, 8 and then 10 s.
    backoff = std::min(backoff * 2, t.backoff_most);
  }
}

awaitable<void> run_udp_connection(LinkHost host, std::string id, std::uint16_t port, std::string label,
                                   ReaderTimes t) {
  register_status(host, id, "udp", label, "udp port " + std::to_string(port));
  auto ex = co_await asio::this_coro::executor;
  for (;;) {
    auto bound = bind_udp_port(ex, port);
    if (auto* e = std::get_if<IoError>(&bound)) {
      host.setters().set_listen_failed(id, *e, port);
      co_await sleep_for(t.udp_bind_retry);
      continue;
    }
    auto& sock = std::get<udp::socket>(bound);
    host.setters().set_silent(id);
    std::vector<char> buf(65536);
    asio::steady_timer timer(ex);
    // Has no break, so the port stays bound until the link is aborted.
    for (;;) {
      udp::endpoint from;
      timer.expires_after(t.read_step);
      auto r = co_await (sock.async_receive_from(asio::buffer(buf), from, kTuple) || timer.async_wait(kTuple));
      co_await check_aborted();
      if (r.index() == 1) {
        tick_status(host, id);
        continue;
      }
      auto [ec, n] = std::get<0>(r);
      if (ec) continue;
      host.setters().set_udp_sender(id, from.address().to_string());
      for (auto line : datagram_lines(std::string_view(buf.data(), n))) dispatch_line(host, line, id);
      tick_status(host, id);
    }
  }
}

awaitable<void> run_gpsd_connection(LinkHost host, ReaderTimes t) {
  // Asks gpsd to stream its data as NMEA sentences, so that read_stream can take them like a
  // gateway's lines.
  static constexpr std::string_view kWatch = "?WATCH={\"enable\":true,\"nmea\":true}\n";
  auto ex = co_await asio::this_coro::executor;
  for (;;) {
    tcp::socket sock(ex);
    auto failed = co_await connect_within(sock, "127.0.0.1", t.gpsd_port, t.gpsd_connect_limit);
    if (!failed) {
      auto [ec, n] = co_await asio::async_write(sock, asio::buffer(kWatch), kTuple);
      co_await check_aborted();
      if (!ec && n == kWatch.size()) {
        // Registered only once the request has gone out, so a device without gpsd shows no entry
        // for it.
        register_status(host, "gpsd", "gpsd", "gpsd", "localhost:" + std::to_string(t.gpsd_port));
        co_await read_stream(host, sock, "gpsd", t);
        std::lock_guard l(*host.mutex);
        host.statuses->erase("gpsd");
      }
    }
    boost::system::error_code ignored;
    sock.close(ignored);
    if (host.checks) {
      std::lock_guard l(*host.mutex);
      ++host.checks->gpsd_attempts;
    }
    co_await sleep_for(t.gpsd_retry);
  }
}

namespace {

struct Running {
  LinkSpec spec;
  // Shared with the completion handler in start_link, so that it lives as long as the task even
  // after the supervisor has dropped this entry.
  std::shared_ptr<asio::cancellation_signal> signal;
};

// A stored address that a NUL or line break would cut is never connected to; the entry says why.
awaitable<void> refuse_address(LinkHost host, std::string id, LinkSpec s) {
  register_status(host, id, s.status_kind, s.label, link_address(s));
  // Held back for good, not retried: the card shows the words alone.
  host.setters().set_waiting(id, "This address can't be used: it contains control characters. Type it again.");
  for (;;) co_await sleep_for(std::chrono::hours(1));
}

std::shared_ptr<asio::cancellation_signal> start_link(const LinkHost& host, const std::string& id, const LinkSpec& s,
                                                      const ReaderTimes& t) {
  auto signal = std::make_shared<asio::cancellation_signal>();
  // Kind 0 is TCP, 1 is UDP and the rest Signal K; UDP has no host to check. The coroutines take
  // their arguments by value because they run on after this call has returned.
  auto body = [&]() -> std::optional<awaitable<void>> {
    if (s.kind != 1 && connection_text_problem(s.host, {})) return refuse_address(host, id, s);
    if (s.kind == 0) return run_tcp_connection(host, id, s.host, s.port, s.label, "network", t);
    if (s.kind == 1) return run_udp_connection(host, id, s.port, s.label, t);
    return run_signalk_connection(host, id, s.label, s.host, s.port);
  }();
  if (!body) return signal;
  asio::co_spawn(host.executor, std::move(*body),
                 asio::bind_cancellation_slot(signal->slot(), [signal](std::exception_ptr) {}));
  return signal;
}

// A new label or place in the list is no reason to reconnect. For UDP the host is ignored too,
// since its reader binds only a port.
bool restart_needed(const LinkSpec& was, const LinkSpec& now) {
  if (was.kind != now.kind || was.port != now.port) return true;
  return was.kind != 1 && was.host != now.host;
}

}  // namespace

awaitable<void> supervise_links(LinkHost host, ReaderTimes t) {
  std::map<std::string, Running> running;
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex);
  auto next = Clock::now();
  // The links are tasks of their own and would outlive the supervisor. When it is aborted, the
  // exception from the timer unwinds this frame and stops them. Declared after running, so it is
  // destroyed first, while the map still exists.
  struct StopAll {
    std::map<std::string, Running>& r;
    ~StopAll() {
      for (auto& [id, link] : r) link.signal->emit(asio::cancellation_type::all);
    }
  } stop_all{running};
  for (;;) {
    LinkPlan plan;
    Json list;
    {
      std::lock_guard l(*host.mutex);
      list = host.effective_list();
      plan = plan_links(list, host.gate());
    }
    for (auto it = running.begin(); it != running.end();) {
      auto want = plan.run.find(it->first);
      if (want == plan.run.end() || restart_needed(it->second.spec, want->second)) {
        it->second.signal->emit(asio::cancellation_type::all);
        std::lock_guard l(*host.mutex);
        host.statuses->erase(it->first);
        // A link that only needs a restart is taken out too; the start loop below finds it missing
        // and starts it in the same pass.
        it = running.erase(it);
      } else {
        ++it;
      }
    }
    {
      std::lock_guard l(*host.mutex);
      for (auto& e : list) {
        auto id = connection_id_of(e);
        // Clears entries that are listed but neither run nor wait, such as one switched off. Ids
        // not in the list are left alone.
        if (id && !plan.run.count(*id) && !plan.waiting.count(*id)) host.statuses->erase(*id);
      }
      for (auto& [id, w] : plan.waiting) {
        auto st = host.statuses->find(id);
        if (st != host.statuses->end() && st->second.status == "waiting") {
          st->second.last_error = w.text;
          continue;
        }
        auto rank = connection_rank(*host.sources, list, id);
        LinkStatus s(id, w.status_kind, w.label, w.address, rank.source, rank.preference);
        s.status = "waiting";
        s.last_error = w.text;
        host.statuses->insert_or_assign(id, std::move(s));
      }
      for (auto& [id, s] : *host.statuses) {
        // Done for running links as well, so a move takes effect without a restart: when an entry
        // is inserted before it, the first link goes from order 1 to 2.
        auto rank = connection_rank(*host.sources, list, id);
        s.source = rank.source;
        s.order = rank.preference;
      }
    }
    for (auto& [id, spec] : plan.run) {
      if (running.count(id)) continue;
      {
        std::lock_guard l(*host.mutex);
        host.statuses->erase(id);
      }
      running.emplace(id, Running{spec, start_link(host, id, spec, t)});
    }
    next += 500ms;
    // Keeps a 500 ms beat counted from the planned time, not from the end of the work. A pass due
    // at 0 that takes 20 ms sleeps until 500. One that takes 700 ms goes on at once, and next
    // moves up to 700, so missed beats aren't made up in a burst.
    timer.expires_at(std::max(next, Clock::now()));
    if (next < Clock::now()) next = Clock::now();
    co_await timer.async_wait(asio::use_awaitable);
  }
}

}  // namespace navorin::connections
