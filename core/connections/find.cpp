/*
 * Listens on several UDP ports at once and tells NMEA 0183 text from NMEA 2000 gateway lines.
 * run_network_look claims the shared LookState under a new generation number, starts one listener
 * per port and waits for them all. Each listener passes its datagrams to classify_datagram and,
 * under the mutex, writes what it learns into the state. The first sender and port with usable
 * data win; later data from elsewhere is dropped. Listeners notice a stop or a newer look by
 * rereading the deadline and generation.
 */
#include "connections/find.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <algorithm>

#include "base/base.h"

namespace navorin::connections {

namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using udp = asio::ip::udp;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes; 0xFF fits no pattern,
    // gives 0 and is rejected on the next line.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

void add(std::vector<std::string>& to, const std::vector<std::string>& kinds) {
  for (auto& k : kinds)
    if (std::find(to.begin(), to.end(), k) == to.end()) to.push_back(k);
}

// Call with the mutex held. The generation check makes a listener left over from a stopped look
// end even when a newer look has set a fresh deadline.
bool current(const LookState& l, std::uint64_t generation, MonoTime now) {
  return l.generation == generation && l.deadline && now < *l.deadline;
}

awaitable<void> listen_look_port(LookHost host, std::uint64_t generation, std::uint16_t port) {
  auto ex = co_await asio::this_coro::executor;
  udp::socket sock(ex);
  boost::system::error_code ec;
  sock.open(udp::v4(), ec);
  if (!ec) sock.set_option(asio::socket_base::broadcast(true), ec);
  if (!ec) sock.bind(udp::endpoint(asio::ip::address_v4::any(), port), ec);
  if (ec) co_return;  // another program holds it: the other ports go on
  std::vector<char> buf(65536);
  // Kept across datagrams, because the frames of one fast packet may arrive in separate datagrams.
  marine::FastPacketAssembler assembler;
  std::vector<std::string> kinds;
  asio::steady_timer timer(ex);
  for (;;) {
    {
      // The lock is released before the receive below; holding it across a co_await would block
      // everyone else who needs the state.
      std::lock_guard l(*host.link.mutex);
      if (!current(*host.look, generation, host.link.mono_now())) co_return;
    }
    udp::endpoint from;
    // Without this timeout a silent port would never get back to the check above, and a stop would
    // go unnoticed.
    timer.expires_after(std::chrono::seconds(1));
    auto r = co_await (sock.async_receive_from(asio::buffer(buf), from, kTuple) || timer.async_wait(kTuple));
    auto cs = co_await asio::this_coro::cancellation_state;
    if (cs.cancelled() != asio::cancellation_type::none) co_return;
    // Index 1 means the timer won. A timeout and a receive error both go back to the top, where
    // the look is checked again.
    if (r.index() == 1 || std::get<0>(std::get<0>(r))) continue;
    auto got = classify_datagram(std::string_view(buf.data(), std::get<1>(std::get<0>(r))), assembler);
    if (!got) continue;
    const std::string sender = from.address().to_string();
    std::lock_guard l(*host.link.mutex);
    auto& look = *host.look;
    // Checked again because the look may have been stopped or replaced during the receive.
    if (!current(look, generation, host.link.mono_now())) co_return;
    // Host and port must both match: once a sender is recorded on 10110, its datagrams on 1456 are
    // skipped too.
    if (look.heard && (look.heard->host != sender || look.heard->port != port)) continue;
    // Kinds add up over this listener's datagrams, while the NMEA 2000 flag below follows the
    // latest one.
    add(kinds, got->kinds);
    look.heard = LookState::Heard{sender, port, got->nmea2000};
    look.data = in_table_order(kinds);
  }
}

}  // namespace

// Names missing from the table are dropped, and a name repeated in the input comes out once.
std::vector<std::string> in_table_order(const std::vector<std::string>& kinds) {
  static const char* const kTable[] = {"position", "course", "speed", "heading", "depth", "wind",
                                       "speed through water", "water temperature", "engine", "tanks",
                                       "batteries", "weather", "alarms", "AIS", "other data"};
  std::vector<std::string> out;
  for (const char* k : kTable)
    if (std::find(kinds.begin(), kinds.end(), k) != kinds.end()) out.emplace_back(k);
  return out;
}

std::optional<Classified> classify_datagram(std::string_view bytes, marine::FastPacketAssembler& assembler) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    auto nl = bytes.find('\n');
    auto piece = bytes.substr(0, nl);
    // Validity is judged line by line, so one line of binary noise does not discard its
    // neighbours.
    if (valid_utf8(piece)) {
      piece = trim_white_space(piece);
      if (!piece.empty()) lines.push_back(piece);
    }
    if (nl == std::string_view::npos) break;
    bytes.remove_prefix(nl + 1);
  }
  Classified out;
  bool any = false;
  for (auto line : lines) {
    auto p = marine::parse_sentence(line);
    // A well-formed sentence of an unsupported type still proves that the sender speaks NMEA 0183.
    if (p || p.error().kind == marine::SentenceError::Kind::UnsupportedType) {
      any = true;
      add(out.kinds, sentence_kinds(p));
    }
  }
  // One NMEA 0183 line settles the answer; gateway lines are tried only when there was none.
  if (any) return out;
  for (auto line : lines) {
    auto g = marine::parse_gateway_line(line);
    if (!g) continue;
    // Set before reassembly, so a lone frame of a longer message already identifies NMEA 2000,
    // with the kinds still empty.
    any = true;
    auto packet = marine::reassemble_fast_packet(assembler, *g);
    if (!packet) continue;
    auto msg = marine::decode_pgn(packet->id.pgn, packet->data);
    if (!msg) continue;
    if (auto d = vessel::map_n2k_message(*msg, 0, 0, "", packet->id.source, 0)) add(out.kinds, path_value_kinds(*d));
  }
  if (!any) return std::nullopt;
  out.nmea2000 = true;
  return out;
}

std::optional<Classified> classify_bytes(std::string_view bytes) {
  marine::FastPacketAssembler fresh;
  return classify_datagram(bytes, fresh);
}

awaitable<void> run_network_look(LookHost host, std::chrono::seconds duration) {
  std::uint64_t generation = 0;
  {
    std::lock_guard l(*host.link.mutex);
    auto& look = *host.look;
    const auto now = host.link.mono_now();
    // A second call during a running look changes nothing, not even the duration.
    if (look.deadline && now < *look.deadline) co_return;
    look.deadline = now + duration;
    look.heard.reset();
    look.data.clear();
    look.looked = true;
    generation = ++look.generation;
  }
  // The listeners run side by side; the look ends when all four have.
  auto ex = co_await asio::this_coro::executor;
  auto left = std::make_shared<std::size_t>(host.ports.size());
  auto all_done = std::make_shared<asio::steady_timer>(ex, asio::steady_timer::time_point::max());
  for (auto port : host.ports) {
    // The exception is ignored but still counted down; otherwise one failed listener would leave
    // the look waiting forever.
    asio::co_spawn(ex, listen_look_port(host, generation, port), [left, all_done](std::exception_ptr) {
      if (--*left == 0) all_done->cancel();
    });
  }
  // The timer never expires by itself, so waiting with an empty port list, or after the last
  // listener has already cancelled it, would never end.
  if (*left > 0) {
    boost::system::error_code ec;
    co_await all_done->async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  std::lock_guard l(*host.link.mutex);
  // After a stop, a newer look may own the deadline by now; it must not be cleared from here.
  if (host.look->generation == generation) host.look->deadline.reset();
}

}  // namespace navorin::connections
