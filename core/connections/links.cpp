/*
 * Reads the raw JSON list of connections, edits it, and derives from it what is shown and what is
 * run. parse_connection is the one place where an entry is interpreted; the other functions work
 * on its variant, so an entry it calls Unusable has no identifier, is left out of the view and
 * gets no link. Callers first pass the stored list through effective_connection_list, and the
 * edits, ranks, view and link plan then work on that result. Entries are found by identifier,
 * while their position in the list decides their preference. Nothing here stores anything: an edit
 * returns a new list or a refusal.
 */
#include "connections/links.h"

#include <algorithm>
#include <cctype>

#include "base/base.h"
#include "device/device.h"

namespace navorin::connections {

namespace {

// A missing member and one of the wrong type both come back as empty text, so a damaged entry
// never makes get throw.
std::string text_member(const Json& e, const char* key) {
  auto it = e.find(key);
  return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(std::string_view s) { return std::string(trim_white_space(s)); }

// Tells entries of the two built-in types from the rest. An unusable entry counts as not built in,
// which matters for where EditAdd inserts.
bool is_builtin(const Json& e) {
  auto p = parse_connection(e);
  return std::holds_alternative<UsbGps>(p) || std::holds_alternative<Gpsd>(p);
}


}  // namespace

// Wrong types are tolerated for optional members, but an entry without a string type, or a network
// entry without a usable port, is Unusable. A missing id, name or host doesn't make it so; those
// become empty text.
ParsedConnection parse_connection(const Json& e) {
  if (!e.is_object()) return Unusable{};
  std::optional<std::uint16_t> port;
  // A Json built from a C++ int holds a signed number, while a parsed non-negative one is
  // unsigned, so both kinds are accepted. Fractions and strings leave the port unset.
  if (auto it = e.find("port"); it != e.end() && (it->is_number_unsigned() || it->is_number_integer())) {
    auto v = it->get<std::int64_t>();
    if (it->is_number_unsigned() || v >= 0) {
      // An unsigned value is compared as 64-bit unsigned, because a huge one read as int64 could
      // turn negative and pass the test. So 65535 is kept, while 70000 and -1 leave the port
      // unset.
      if (it->is_number_unsigned() ? it->get<std::uint64_t>() < 65536 : v < 65536)
        port = static_cast<std::uint16_t>(v);
    }
  }
  // Anything but a real boolean leaves the connection on: "on": "no" still means on.
  bool on = true;
  if (auto it = e.find("on"); it != e.end() && it->is_boolean()) on = it->get<bool>();
  auto type_it = e.find("type");
  if (type_it == e.end() || !type_it->is_string()) return Unusable{};
  const std::string type = type_it->get<std::string>();
  // The built-ins return before the port is looked at, since they need none. Their stored "on" is
  // dropped here too; write_connection_list gets their state elsewhere.
  if (type == "usb_gps") return UsbGps{};
  if (type == "gpsd") return Gpsd{};
  const std::string id = text_member(e, "id"), name = text_member(e, "name"), host = trimmed(text_member(e, "host"));
  if (type == "nmea0183_tcp" || type == "nmea2000_tcp") {
    if (!port) return Unusable{};
    return TcpGateway{on, type == "nmea2000_tcp", *port, id, name, host};
  }
  if (type == "nmea0183_udp" || type == "nmea2000_udp") {
    if (!port) return Unusable{};
    return UdpListener{on, type == "nmea2000_udp", *port, id, name};
  }
  if (type == "signalk") {
    if (!port) return Unusable{};
    return SignalKServer{on, *port, id, name, host};
  }
  return Unusable{};
}

// Network entries answer with their stored id, which may be empty; the built-ins answer with fixed
// words, so each can be addressed without an id. Only Unusable gives none.
std::optional<std::string> connection_identifier(const ParsedConnection& c) {
  if (auto* t = std::get_if<TcpGateway>(&c)) return t->id;
  if (auto* u = std::get_if<UdpListener>(&c)) return u->id;
  if (auto* s = std::get_if<SignalKServer>(&c)) return s->id;
  if (std::holds_alternative<UsbGps>(c)) return "usb_gps";
  if (std::holds_alternative<Gpsd>(c)) return "gpsd";
  return std::nullopt;
}

std::string connection_label(const ParsedConnection& c) {
  // A name of nothing but white space counts as no name, so the label falls back to the kind of
  // connection.
  auto named = [](const std::string& name, const char* otherwise) {
    auto t = trimmed(name);
    return t.empty() ? std::string(otherwise) : t;
  };
  if (auto* t = std::get_if<TcpGateway>(&c)) return named(t->name, t->nmea2000 ? "NMEA 2000 gateway" : "NMEA 0183 gateway");
  if (auto* u = std::get_if<UdpListener>(&c)) return named(u->name, u->nmea2000 ? "NMEA 2000 gateway" : "NMEA 0183 gateway");
  if (auto* s = std::get_if<SignalKServer>(&c)) return named(s->name, "Signal K server");
  if (std::holds_alternative<UsbGps>(c)) return "USB GPS or AIS receiver";
  if (std::holds_alternative<Gpsd>(c)) return "gpsd";
  return "";
}

std::optional<std::string> connection_id_of(const Json& entry) {
  auto p = parse_connection(entry);
  if (std::holds_alternative<UsbGps>(p) || std::holds_alternative<Gpsd>(p)) return std::nullopt;
  return connection_identifier(p);
}

// Stored built-ins keep their place, because position sets preference in connection_rank. Only
// missing ones are appended, USB first: [c1] becomes [c1, usb_gps, gpsd], but [gpsd, c1] becomes
// [gpsd, c1, usb_gps].
Json effective_connection_list(const Json* stored) {
  Json list = stored && stored->is_array() ? *stored : Json::array();
  bool usb = false, gpsd = false;
  for (auto& e : list) {
    auto id = connection_identifier(parse_connection(e));
    if (id == "usb_gps") usb = true;
    if (id == "gpsd") gpsd = true;
  }
  if (!usb) list.push_back(Json{{"type", "usb_gps"}});
  if (!gpsd) list.push_back(Json{{"type", "gpsd"}});
  return list;
}

// With duplicate identifiers the first entry wins. An unusable entry has no identifier and so
// matches nothing, not even an empty id.
std::variant<std::size_t, std::string> find_connection_index(const Json& list, std::string_view id) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (connection_identifier(parse_connection(list[i])) == id) return i;
  return std::string("That connection isn't there any more.");
}

// The pointer points into the caller's list, so it is good only until that list is changed or
// destroyed.
const Json* find_connection_entry(const Json& list, std::string_view id) {
  auto r = find_connection_index(list, id);
  if (auto* i = std::get_if<std::size_t>(&r)) return &list[*i];
  return nullptr;
}

// Asking has a side effect: an id seen for the first time is given a source number, even if it
// isn't in the list. The number then stays the same, while the preference is worked out anew from
// the current order.
Rank connection_rank(SourceRegistry& registry, const Json& list, std::string_view id) {
  Rank r;
  auto it = registry.numbers.find(id);
  if (it == registry.numbers.end()) {
    // Numbers start at 1 and stop at 255 to fit the byte. From the 255th id on, newcomers share
    // 255 instead of wrapping round to 0.
    auto n = static_cast<std::uint8_t>(std::min<std::size_t>(registry.numbers.size() + 1, 255));
    it = registry.numbers.emplace(std::string(id), n).first;
  }
  r.source = it->second;
  // Manual input has no entry in the list; it gets the fixed preference 0, below the 1 of the
  // first entry.
  if (id == "manual") {
    r.preference = 0;
    return r;
  }
  std::string_view look = id;
  // A single receiver such as "usb_gps/ttyACM0" takes the preference of the "usb_gps" entry, yet
  // keeps a source number of its own because the registry was asked with the full id.
  if (id.size() >= 8 && id.substr(0, 8) == "usb_gps/") look = "usb_gps";
  auto found = find_connection_index(list, look);
  // Index 0 gives preference 1. An id that isn't found keeps the 255 that Rank starts with.
  if (auto* i = std::get_if<std::size_t>(&found)) r.preference = static_cast<std::uint8_t>(std::min<std::size_t>(*i + 1, 255));
  return r;
}

// No word and an unknown word both fall back to 0, NMEA 0183.
int edit_kind_of(const std::optional<std::string>& word) {
  if (word == "nmea2000") return 1;
  if (word == "signalk") return 2;
  return 0;
}

std::optional<std::string> connection_text_problem(std::string_view host, std::string_view name) {
  // A NUL cuts the address where the system reads it, so another device than the one listed
  // would be reached; line breaks and other such characters have no place in either.
  if (device::has_control_characters(host)) return "An address can't contain control characters.";
  if (device::has_control_characters(name)) return "A connection's name can't contain control characters.";
  return std::nullopt;
}

// All changes are made to a copy, so a refusal part of the way through leaves nothing half
// applied. On success just one of out.list and out.usb_gps is set.
EditOutcome apply_connection_edit(const Json& effective, const ConnectionEdit& edit) {
  static const std::string kNoHost = "Type the address of the device sending the data.";
  EditOutcome out;
  Json list = effective;
  // Returns before out.list is assigned, so a refused edit never carries a list.
  auto refuse = [&](std::string m) {
    out.refusal = std::move(m);
    return out;
  };
  if (auto* set = std::get_if<EditSet>(&edit)) {
    // The USB switch is kept apart from the list, so this returns the switch alone and the entry
    // stays untouched.
    if (set->on && set->id == "usb_gps") {
      out.usb_gps = *set->on;
      return out;
    }
    auto found = find_connection_index(list, set->id);
    if (auto* m = std::get_if<std::string>(&found)) return refuse(*m);
    Json& e = list[std::get<std::size_t>(found)];
    // Looks at the text before it is trimmed, so a control character at either end is refused as
    // well.
    if (auto bad = connection_text_problem(set->host.value_or(""), set->name.value_or(""))) return refuse(*bad);
    if (set->host) {
      auto h = trimmed(*set->host);
      if (h.empty()) return refuse(kNoHost);
      e["host"] = h;
    }
    if (set->port) e["port"] = *set->port;
    // A blank name is stored as empty text and not refused; connection_label then falls back to
    // the kind.
    if (set->name) e["name"] = trimmed(*set->name);
    if (set->on) e["on"] = *set->on;
  } else if (auto* add = std::get_if<EditAdd>(&edit)) {
    if (auto bad = connection_text_problem(add->host.value_or(""), add->name)) return refuse(*bad);
    std::optional<std::string> host;
    if (add->host) host = trimmed(*add->host);
    // A gateway without a host becomes a UDP listener, but a host that was given and is blank is
    // refused, not taken for a listener. Signal K has no listener form, so it needs a host.
    if ((host && host->empty()) || (add->kind == 2 && !host)) return refuse(kNoHost);
    // The built-in entries count towards the limit too, so with both present there is room for 14
    // others.
    if (list.size() >= kMaxConnections) return refuse("That's as many connections as there can be.");
    std::string id;
    // Takes the lowest free number: with c1 and c3 in the list the new entry is c2. The size check
    // above keeps the search short.
    for (int n = 1;; ++n) {
      id = "c" + std::to_string(n);
      if (!find_connection_entry(list, id)) break;
    }
    Json e;
    if (add->kind == 2) {
      e = Json{{"type", "signalk"}, {"id", id}, {"host", *host}, {"port", add->port}, {"on", true}};
    } else if (!host) {
      e = Json{{"type", add->kind == 1 ? "nmea2000_udp" : "nmea0183_udp"}, {"id", id}, {"port", add->port}, {"on", true}};
    } else {
      e = Json{{"type", add->kind == 1 ? "nmea2000_tcp" : "nmea0183_tcp"}, {"id", id}, {"host", *host},
               {"port", add->port}, {"on", true}};
    }
    auto name = trimmed(add->name);
    if (!name.empty()) e["name"] = name;
    std::size_t at = 0;
    // Walks back to the last entry that isn't built in and inserts after it. For [c1, usb_gps, c3,
    // gpsd] it stops at index 2, so the new entry goes to index 3, ahead of gpsd. With built-ins
    // only, it goes to the front.
    for (std::size_t i = list.size(); i-- > 0;) {
      if (!is_builtin(list[i])) {
        at = i + 1;
        break;
      }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
  } else if (auto* move = std::get_if<EditMove>(&edit)) {
    auto found = find_connection_index(list, move->id);
    if (auto* m = std::get_if<std::string>(&found)) return refuse(*m);
    auto i = static_cast<std::int64_t>(std::get<std::size_t>(found));
    // The sum is made in 64 bits, so an extreme step can't overflow before the range check.
    std::int64_t target = i + move->by;
    if (target < 0 || target >= static_cast<std::int64_t>(list.size())) return refuse("It's already at the end.");
    Json e = list[static_cast<std::size_t>(i)];
    list.erase(list.begin() + i);
    // The target is the index in the finished list, so it needs no correction after the erase:
    // moving index 0 of [c1, c2, usb_gps, gpsd] by 2 gives [c2, usb_gps, c1, gpsd]. The highest
    // target equals the shortened size, which is still a valid place to insert.
    list.insert(list.begin() + target, std::move(e));
  } else if (auto* rm = std::get_if<EditRemove>(&edit)) {
    // Refused up front, because effective_connection_list would add the entry again anyway.
    if (rm->id == "gpsd" || rm->id == "usb_gps")
      return refuse("A GPS found by itself can't be removed; turn it off instead.");
    auto found = find_connection_index(list, rm->id);
    if (auto* m = std::get_if<std::string>(&found)) return refuse(*m);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(std::get<std::size_t>(found)));
  }
  out.list = std::move(list);
  return out;
}

void write_connection_list(JsonWriter& w, const Json& list, bool usb_gps_on, const StatusMap& statuses,
                           const SignalkTokens& tokens) {
  // Only type, name, host and port of a stored entry are shown; anything else (tokens, pins,
  // client ids, members of unknown meaning) stays in the settings. Members go out in the
  // order of their names, as the document always had them.
  auto shown = [&](const Json& e, const char* k) {
    // Copies the value as stored, so the host appears here without the trimming that
    // parse_connection does. An absent member is left out.
    if (auto it = e.find(k); it != e.end()) w.key(std::string_view(k)).value(*it);
  };
  w.begin_array();
  for (auto& e : list) {
    if (!e.is_object()) continue;
    auto p = parse_connection(e);
    if (std::holds_alternative<Unusable>(p)) continue;
    // The dereference relies on the Unusable check just above, as every other kind has an
    // identifier.
    const std::string id = *connection_identifier(p);
    std::string label = connection_label(p);
    auto blank_name = [](const std::string& n) { return trim_white_space(n).empty(); };
    bool gateway_blank = false;
    if (auto* t = std::get_if<TcpGateway>(&p)) gateway_blank = blank_name(t->name);
    if (auto* u = std::get_if<UdpListener>(&p)) gateway_blank = blank_name(u->name);
    if (gateway_blank) {
      // Without a name of its own, a gateway set up as NMEA 0183 is labelled by what its status
      // reports. A name typed by the user is never replaced.
      auto st = statuses.find(id);
      if (st != statuses.end() && st->second.nmea2000) label = "NMEA 2000 gateway";
    }
    std::optional<bool> on;
    if (std::holds_alternative<UsbGps>(p)) on = usb_gps_on;
    else if (std::holds_alternative<Gpsd>(p)) on = true;
    else std::visit([&](auto& c) {
      if constexpr (requires { c.on; }) on = c.on;
    }, p);
    w.begin_object();
    // Keep the calls from here to "type" in alphabetical order of their keys: approved,
    // device_code, host, id, label, name, on, port, type.
    if (auto it = e.find("client_id"); it != e.end() && it->is_string()) {
      const std::string& client = it->get_ref<const std::string&>();
      if (token_for_client(tokens, client)) w.member("approved", true);
      w.key("device_code").text(std::string_view(client).substr(0, 8));
    }
    shown(e, "host");
    w.member("id", id).member("label", label);
    shown(e, "name");
    if (on) w.member("on", *on);
    shown(e, "port");
    shown(e, "type");
    w.end_object();
  }
  w.end_array();
}

// Goes through write_connection_list and parses its text, so both forms of the view come from the
// same rules.
std::vector<Json> build_connection_list(const Json& list, bool usb_gps_on, const StatusMap& statuses,
                                        const SignalkTokens& tokens) {
  std::string text;
  JsonWriter w(text);
  write_connection_list(w, list, usb_gps_on, statuses, tokens);
  return Json::parse(text).get<std::vector<Json>>();
}

std::string link_address(const LinkSpec& s) {
  if (s.kind == 0) return "tcp://" + s.host + ":" + std::to_string(s.port);
  if (s.kind == 1) return "udp port " + std::to_string(s.port);
  return s.host + ":" + std::to_string(s.port);
}

// Each usable network entry that is on ends up in either run or waiting; the built-ins get no link
// here.
LinkPlan plan_links(const Json& list, const GateInputs& gate) {
  LinkPlan plan;
  if (!gate.settings_open) return plan;
  const bool trusted = is_boat_network_trusted(gate.boat_wifi, gate.wifi_networks);
  std::string waiting_text;
  // No network list yet differs from an empty one: the first means that the check hasn't finished.
  if (!gate.wifi_networks) waiting_text = "Checking which network this is\u2026";
  else if (gate.boat_wifi.empty()) waiting_text = "Waiting to connect to your boat network";
  else waiting_text = "Waiting to connect to \u201c" + gate.boat_wifi + "\u201d";
  for (auto& e : list) {
    auto p = parse_connection(e);
    LinkSpec spec;
    std::string id;
    if (auto* t = std::get_if<TcpGateway>(&p)) {
      if (!t->on) continue;
      spec = {0, t->port, t->host, "network", connection_label(p)};
      id = t->id;
    } else if (auto* u = std::get_if<UdpListener>(&p)) {
      if (!u->on) continue;
      spec = {1, u->port, "", "udp", connection_label(p)};
      id = u->id;
    } else if (auto* s = std::get_if<SignalKServer>(&p)) {
      if (!s->on) continue;
      spec = {2, s->port, s->host, "signalk", connection_label(p)};
      id = s->id;
    } else {
      continue;
    }
    // A host on this device may be reached on any network. A UDP listener has no host to judge by,
    // so it waits for the boat network.
    const bool runs = trusted || (spec.kind != 1 && is_loopback_host(spec.host));
    // If an id occurs again, the later planned entry replaces the earlier one. Erasing from both
    // maps keeps the id from being in run and waiting at once.
    plan.run.erase(id);
    plan.waiting.erase(id);
    if (runs) plan.run[id] = spec;
    else plan.waiting[id] = WaitingLink{spec.label, link_address(spec), spec.status_kind, waiting_text};
  }
  return plan;
}

}  // namespace navorin::connections
