/*
 * Turns link failures into sentences a user can act on and stores them, with the link's state, in
 * its status record. A link task calls a setter with an id; the setter locks the shared map and
 * edits the record in place, or does nothing when the id is gone. The I/O setters keep two texts,
 * the friendly one in last_error and the technical one in detail. The mutex is not recursive, so
 * code running inside a setter must not call another setter.
 */
#include "connections/status.h"

#include <algorithm>
#include <cctype>

#include <boost/asio/error.hpp>

namespace navorin::connections {

namespace {

// Puts a in place of the first {} and b in place of later ones, so the arguments must follow the
// pattern's order. With boat and 2000, "Can't connect to {} on port {}." becomes "Can't connect to
// boat on port 2000." Inserted text is not searched for {} again.
std::string fill(std::string_view pattern, std::string_view a, std::string_view b = {}) {
  std::string out;
  bool first = true;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out += first ? a : b;
      first = false;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Error codes compare by category as well as by value, and make_error_code gives the generic
// category. Asio's socket constants carry the system category, so callers test both forms.
bool is(const boost::system::error_code& c, boost::system::errc::errc_t e) {
  return c == boost::system::errc::make_error_code(e);
}

}  // namespace

// A constructor can't name inherited members in its initializer list, so they are assigned in the
// body.
LinkStatus::LinkStatus(std::string i, std::string k, std::string l, std::optional<std::string> a,
                       std::uint8_t source_number, std::uint8_t preference) {
  id = std::move(i);
  kind = std::move(k);
  label = std::move(l);
  address = std::move(a);
  source = source_number;
  order = preference;
}

// Error codes are tested first, then the wording, then the resolver's categories. A failure that
// matches none of them gets the general sentence at the end.
std::string reader_error_message(const IoError& e, std::string_view host, std::uint16_t port) {
  namespace errc = boost::system::errc;
  namespace ae = boost::asio::error;
  const auto& c = e.code;
  const std::string port_text = std::to_string(port);
  if (is(c, errc::connection_reset) || is(c, errc::connection_aborted) || is(c, errc::broken_pipe) ||
      c == ae::eof || c == ae::connection_reset || c == ae::connection_aborted || c == ae::broken_pipe)
    return fill("{} closed the connection.", host);
  if (is(c, errc::host_unreachable) || is(c, errc::network_unreachable) || is(c, errc::network_down) ||
      c == ae::host_unreachable || c == ae::network_unreachable || c == ae::network_down)
    return fill("Can't reach {} from this network.", host);
  if (is(c, errc::timed_out) || c == ae::timed_out) return fill("No answer from {}. Is it on this network?", host);
  if (is(c, errc::connection_refused) || c == ae::connection_refused)
    return fill("Nothing is answering at {} on port {}. Is the device on, and is the port right?", host, port_text);
  // Searches what(), so a failure that brings its own text can be recognised as a lookup error
  // without a matching code. The unsigned char parameter keeps tolower defined for bytes above
  // 127.
  std::string lower = e.what();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  // The resolver's own errors say "host not found" on Linux; they are lookups too.
  const bool resolver = c.category() == ae::get_netdb_category() || c.category() == ae::get_addrinfo_category();
  for (const char* w : {"lookup", "host is known", "name or service", "nodename", "no such host"})
    if (lower.find(w) != std::string::npos) return fill("Can't find a device called \"{}\". Check the address.", host);
  if (resolver) return fill("Can't find a device called \"{}\". Check the address.", host);
  return fill("Can't connect to {} on port {}.", host, port_text);
}

// The ais flag counts only while kinds is empty; after that the data decides. With maker u-blox,
// AIS alone gives "USB AIS receiver", and AIS with another kind gives "u-blox USB GPS and AIS
// receiver".
std::string usb_label(const std::optional<std::string>& maker, const std::vector<std::string>& kinds, bool ais) {
  const std::string base = maker ? *maker + " USB GPS" : "USB GPS";
  const bool has_ais = std::find(kinds.begin(), kinds.end(), "AIS") != kinds.end();
  if (kinds.empty()) return ais ? "USB AIS receiver" : base;
  if (has_ais && kinds.size() == 1) return "USB AIS receiver";
  if (has_ais) return base + " and AIS receiver";
  return base;
}

// A link that delivers nothing has no fix to show: the last one's bars and satellites would
// say it still has.
void drop_signal(LinkStatus& s) {
  s.signal.reset();
  s.signal_time.reset();
}

// Leaves last_error and detail alone, unlike set_silent, so an earlier reason stays in the record.
void Statuses::mark_silent(std::string_view id) {
  with(id, [](LinkStatus& s) {
    s.status = "silent";
    drop_signal(s);
  });
}
void Statuses::set_silent(std::string_view id) {
  with(id, [](LinkStatus& s) {
    s.status = "silent";
    drop_signal(s);
    s.last_error.reset();
    s.detail.reset();
  });
}
void Statuses::clear_errors(std::string_view id) {
  with(id, [](LinkStatus& s) {
    s.last_error.reset();
    s.detail.reset();
  });
}
void Statuses::set_udp_sender(std::string_view id, std::string_view sender) {
  with(id, [&](LinkStatus& s) { s.address = "udp from " + std::string(sender); });
}
void Statuses::set_udp_sender_clear(std::string_view id, std::string_view sender) {
  with(id, [&](LinkStatus& s) {
    s.last_error.reset();
    s.detail.reset();
    s.address = "udp from " + std::string(sender);
  });
}
void Statuses::set_retrying_io(std::string_view id, const IoError& e, std::string_view host, std::uint16_t port) {
  with(id, [&](LinkStatus& s) {
    s.status = "retrying";
    drop_signal(s);
    s.last_error = reader_error_message(e, host, port);
    s.detail = e.what();
  });
}
void Statuses::set_listen_failed(std::string_view id, const IoError& e, std::uint16_t port) {
  with(id, [&](LinkStatus& s) {
    s.status = "retrying";
    drop_signal(s);
    const bool in_use = e.code == boost::asio::error::address_in_use ||
                        is(e.code, boost::system::errc::address_in_use);
    s.last_error = in_use ? fill("Another program is using network port {} and won't share it.", std::to_string(port))
                          : "Can't listen for network broadcasts on this computer.";
    s.detail = e.what();
  });
}
void Statuses::set_retrying(std::string_view id, std::string message, std::optional<std::string> detail) {
  with(id, [&](LinkStatus& s) {
    s.status = "retrying";
    drop_signal(s);
    s.last_error = std::move(message);
    s.detail = std::move(detail);
  });
}
// Clears detail, because a technical text from an earlier failure would not belong to the new
// message.
void Statuses::set_waiting(std::string_view id, std::string message) {
  with(id, [&](LinkStatus& s) {
    s.status = "waiting";
    s.last_error = std::move(message);
    s.detail.reset();
  });
}
void Statuses::set_refused(std::string_view id, std::string message) {
  with(id, [&](LinkStatus& s) {
    s.status = "refused";
    s.last_error = std::move(message);
    s.detail.reset();
  });
}
void Statuses::set_cert_changed(std::string_view id, std::string_view host, std::string_view fingerprint) {
  with(id, [&](LinkStatus& s) {
    s.status = "cert_changed";
    s.last_error = fill(
        "The Signal K server at {} doesn't match the one Tidelark first connected to, so reading from it has "
        "stopped. If the server was reinstalled or set up again, tap Trust it. If not, leave it: another device may "
        "be pretending to be your server.",
        host);
    s.detail = "new certificate SHA-256 " + std::string(fingerprint);
  });
}
void Statuses::set_encrypted(std::string_view id, bool on) {
  with(id, [&](LinkStatus& s) { s.encrypted = on; });
}
void Statuses::set_error(std::string_view id, std::optional<std::string> text) {
  with(id, [&](LinkStatus& s) { s.last_error = std::move(text); });
}
// Reads s.data under the lock, so the label follows the kinds recorded so far. With no maker, "USB
// AIS receiver" becomes "USB GPS and AIS receiver" once another kind joins AIS.
void Statuses::update_usb_label(std::string_view id, const std::optional<std::string>& maker, bool ais) {
  with(id, [&](LinkStatus& s) {
    auto l = usb_label(maker, s.data, ais);
    if (l != s.label) s.label = std::move(l);
  });
}

}  // namespace navorin::connections
