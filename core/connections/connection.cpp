/*
 * Turns received lines into stored vessel values and keeps each connection's receive status.
 * dispatch_line tells gateway lines from NMEA 0183 sentences, parses them first, then takes the
 * host's mutex, looks the status up by id and updates it; a line for an id without a status is
 * dropped, so register_status has to come before. Messages spread over several lines are put
 * together in buffers held in that status. The dispatch mostly records times and counts, and the
 * regular upkeep in tick_status turns these into silence, lost fixes, expired kinds and a rate.
 */
#include "connections/connection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace navorin::connections {

namespace {

using namespace std::chrono_literals;

// The order in which kinds are listed, whatever order they arrive in. The names must match those
// of path_kind: a kind missing here would be timed but would never reach `data`.
const char* const kKinds[] = {"position", "course", "speed", "heading", "depth", "wind", "speed through water",
                              "water temperature", "engine", "tanks", "batteries", "weather", "alarms", "AIS",
                              "other data"};

void rebuild_data(LinkStatus& s) {
  s.data.clear();
  for (const char* k : kKinds)
    if (s.kind_times.count(k)) s.data.emplace_back(k);
}

// insert_or_assign tells a new kind from a known one. A repeat only renews the time, so the list
// is rebuilt just for a first sighting.
void note_kinds(LinkStatus& s, const std::vector<std::string>& kinds, MonoTime now) {
  bool added = false;
  for (auto& k : kinds) {
    auto [it, fresh] = s.kind_times.insert_or_assign(k, now);
    added |= fresh;
  }
  if (added) rebuild_data(s);
}

// Moves the status to "receiving" from whatever it was, "retrying" included. `sentences` is left
// to the callers, because a well-formed line of an unknown type counts for the rate but not as a
// sentence.
void received(LinkStatus& s, MonoTime now) {
  s.status = "receiving";
  s.last_data = now;
  ++s.rate_window_count;
  s.rate_fresh = true;
}

void unusable(LinkStatus& s, MonoTime now) {
  ++s.bad_sentences;
  s.last_bad = now;
}

bool printable_ascii(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The parser reads any "$P..." as a proprietary sentence, and any well-framed line of a type it
// doesn't know as such; bytes that only happen to start so are noise, not a sentence.
bool well_formed_unknown(std::string_view line, const std::string& type) {
  if (!printable_ascii(line) || type.size() < 2) return false;
  return std::all_of(type.begin(), type.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void store(const LinkHost& host, LinkStatus& s, const std::optional<vessel::Delta>& d, MonoTime now) {
  if (!d) return;
  note_kinds(s, path_value_kinds(*d), now);
  vessel::apply_path_values(*host.vessel, *d, now);
}

// Null means that no status has this id, and the callers then drop the line. The pointer may be
// used only while the mutex is held.
LinkStatus* find(const LinkHost& host, std::string_view id) {
  auto it = host.statuses->find(id);
  return it == host.statuses->end() ? nullptr : &it->second;
}

}  // namespace

std::int64_t unix_time_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return std::max<std::int64_t>(0, ms.count());
}

std::string path_kind(std::string_view p) {
  if (p == "navigation.position") return "position";
  if (p == "navigation.speedOverGround") return "speed";
  if (p == "navigation.speedThroughWater") return "speed through water";
  if (p == "environment.water.temperature") return "water temperature";
  if (starts(p, "navigation.courseOverGround")) return "course";
  if (starts(p, "navigation.heading")) return "heading";
  if (starts(p, "environment.depth.")) return "depth";
  if (starts(p, "environment.wind.")) return "wind";
  if (starts(p, "propulsion.")) return "engine";
  if (starts(p, "tanks.")) return "tanks";
  if (starts(p, "electrical.")) return "batteries";
  if (starts(p, "environment.outside.") || starts(p, "environment.inside.")) return "weather";
  if (starts(p, "notifications.")) return "alarms";
  return "other data";
}

std::vector<std::string> path_value_kinds(const vessel::Delta& d) {
  if (!std::holds_alternative<vessel::OwnVessel>(d.context)) return {"AIS"};
  std::vector<std::string> out;
  for (auto& u : d.updates)
    for (auto& v : u.values) {
      auto path = v.key.text();
      // These paths match no kind of their own and would otherwise show up as "other data".
      if (starts(path, "navigation.gnss.") || starts(path, "navigation.magnetic")) continue;
      auto k = path_kind(path);
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
    }
  return out;
}

std::vector<std::string> sentence_kinds(const marine::Parsed<marine::Sentence>& parsed) {
  using marine::SentenceKind;
  if (parsed) {
    if (parsed->kind == SentenceKind::VDM || parsed->kind == SentenceKind::VDO) return {"AIS"};
    auto d = vessel::map_sentence(*parsed, 0, 0, "", 0);
    return d ? path_value_kinds(*d) : std::vector<std::string>{};
  }
  if (parsed.error().kind != marine::SentenceError::Kind::UnsupportedType) return {};
  const std::string& t = parsed.error().text;
  if (t == "VWR" || t == "VWT") return {"wind"};
  if (t == "VBW") return {"speed through water"};
  if (t == "GNS") return {"position"};
  if (t == "THS") return {"heading"};
  return {"other data"};
}

// A missing count or HDOP never lowers the level, so a fix without both is "good". With 8
// satellites and an HDOP of 2.5 neither weak limit is met, but 2.5 > 2 makes it "fair".
views::GpsSignal signal_of(bool fix, std::optional<std::int64_t> sats, std::optional<double> hdop) {
  views::GpsSignal g;
  g.satellites = sats;
  g.hdop = hdop;
  if (!fix) g.level = "none";
  else if ((sats && *sats < 5) || (hdop && *hdop > 4)) g.level = "weak";
  else if ((sats && *sats < 7) || (hdop && *hdop > 2)) g.level = "fair";
  else g.level = "good";
  return g;
}

void register_status(const LinkHost& host, const std::string& id, const std::string& kind, const std::string& label,
                     std::optional<std::string> address) {
  std::lock_guard l(*host.mutex);
  // The list callback runs under the mutex and must not lock it again. The whole entry is then
  // replaced, so counts, times and half-assembled messages of an earlier link under this id are
  // gone.
  auto rank = connection_rank(*host.sources, host.effective_list(), id);
  host.statuses->insert_or_assign(id, LinkStatus(id, kind, label, std::move(address), rank.source, rank.preference));
}

void split_lines(const LinkHost& host, std::string_view bytes, LineSplitter& splitter, const std::string& id) {
  splitter.feed(bytes, [&](std::string_view line, bool too_long) { dispatch_line(host, line, id, too_long); });
}

std::vector<std::string_view> datagram_lines(std::string_view d) {
  std::vector<std::string_view> out;
  // The pieces are views into the datagram and live no longer than its bytes. Unlike a stream, a
  // datagram also ends its last line: `$A\n$B` gives two lines.
  while (!d.empty()) {
    auto nl = d.find('\n');
    auto piece = d.substr(0, nl);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (!piece.empty()) out.push_back(piece);
    if (nl == std::string_view::npos) break;
    d.remove_prefix(nl + 1);
  }
  return out;
}

void dispatch_line(const LinkHost& host, std::string_view line, const std::string& id, bool too_long) {
  const MonoTime now = host.mono_now();
  if (too_long) {
    std::lock_guard l(*host.mutex);
    if (auto* s = find(host, id)) unusable(*s, now);
    return;
  }
  if (!line.empty() && line[0] == '{') return;  // gpsd's JSON reports
  const std::int64_t ms = unix_time_ms();
  // A gateway line opens with a time, as in `12:00:00.000 R ...`: a digit first and a colon at
  // index 2. The size test guards that index.
  if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) && line[2] == ':') {
    auto parsed = marine::parse_gateway_line(line);
    std::lock_guard l(*host.mutex);
    auto* s = find(host, id);
    if (!s) return;
    if (!parsed) {
      unusable(*s, now);
      return;
    }
    // The first good gateway line settles the kind of network. Only the default label is changed;
    // another one stays.
    if (!s->nmea2000) {
      s->nmea2000 = true;
      if (s->label == "NMEA 0183 gateway") s->label = "NMEA 2000 gateway";
    }
    // Counted before reassembly, since a message may take several frames: each frame shows that
    // the link lives and adds to the rate, while `sentences` grows only with a complete message.
    received(*s, now);
    auto packet = marine::reassemble_fast_packet(s->n2k, *parsed);
    if (!packet) return;
    ++s->sentences;
    auto msg = marine::decode_pgn(packet->id.pgn, packet->data);
    if (!msg) return;
    if (auto* g = std::get_if<marine::n2k::GnssPosition>(&*msg)) {
      // A position out of range counts as no fix, and so do a missing method and method 0.
      bool fix = g->position && std::fabs(g->position->lat) <= 90 && std::fabs(g->position->lon) <= 180 &&
                 g->method && *g->method != 0;
      std::optional<std::int64_t> sats;
      if (g->satellites) sats = *g->satellites;
      s->signal = signal_of(fix, sats, g->hdop);
      s->signal_time = now;
    }
    store(host, *s, vessel::map_n2k_message(*msg, static_cast<std::uint8_t>(s->source),
                                            static_cast<std::uint8_t>(s->order), id, packet->id.source, ms),
          now);
    return;
  }

  auto parsed = marine::parse_sentence(line);
  auto kinds = sentence_kinds(parsed);
  std::lock_guard l(*host.mutex);
  auto* s = find(host, id);
  if (!s) return;
  if (!parsed) {
    if (parsed.error().kind == marine::SentenceError::Kind::UnsupportedType &&
        well_formed_unknown(line, parsed.error().text)) {
      note_kinds(*s, kinds, now);
      received(*s, now);
    } else {
      unusable(*s, now);
    }
    return;
  }
  // Noted here and not only in store, which notes nothing without a delta: an AIS fragment that
  // completes no message still shows as "AIS".
  note_kinds(*s, kinds, now);
  const auto src = static_cast<std::uint8_t>(s->source);
  const auto pref = static_cast<std::uint8_t>(s->order);
  store(host, *s, vessel::map_sentence(*parsed, src, pref, id, ms), now);
  using marine::SentenceKind;
  if (parsed->kind == SentenceKind::VDM || parsed->kind == SentenceKind::VDO) {
    const bool own = parsed->kind == SentenceKind::VDO;
    if (auto* vdm = marine::record_of<marine::VdmRecord>(*parsed)) {
      // Fragments are collected in this connection's own status, so two receivers cannot mix their
      // parts.
      auto out = marine::assemble_ais(s->ais, *vdm, own);
      if (auto* m = std::get_if<marine::AisMessage>(&out)) {
        store(host, *s, vessel::map_ais_message(*m, own, src, pref, id, ms), now);
      } else if (auto* e = std::get_if<marine::AisError>(&out)) {
        // A fragment whose first parts never came is not this line's fault.
        if (e->kind != marine::AisError::Kind::MissingFragments) unusable(*s, now);
      }
    }
  } else if (parsed->kind == SentenceKind::GGA) {
    if (auto* g = marine::record_of<marine::GgaRecord>(*parsed)) {
      std::optional<std::int64_t> sats;
      if (g->satellites) sats = *g->satellites;
      s->signal = signal_of(g->quality != 0, sats, g->hdop);
      s->signal_time = now;
    }
  }
  received(*s, now);
  ++s->sentences;
}

void note_delta_receipt(LinkStatus& s, const vessel::Delta& d, MonoTime now) {
  std::vector<std::string> kinds;
  if (!std::holds_alternative<vessel::OwnVessel>(d.context)) {
    kinds.push_back("AIS");
  } else {
    for (auto& u : d.updates)
      for (auto& v : u.values) {
        auto k = path_kind(v.key.text());
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(std::move(k));
      }
  }
  note_kinds(s, kinds, now);
  received(s, now);
  ++s.sentences;
}

void tick_status_locked(LinkStatus& s, MonoTime now) {
  const bool ais_only = !s.kind_times.empty() &&
                        std::all_of(s.kind_times.begin(), s.kind_times.end(), [](auto& k) { return k.first == "AIS"; });
  // A link that carries only AIS gets 60 s of quiet, and another kind still listed brings the
  // limit back to 5 s. Old kinds are removed further down, so their removal affects the limit from
  // the next upkeep.
  const auto limit = ais_only ? 60s : 5s;
  const bool no_data = !s.last_data || now - *s.last_data > limit;
  const bool bad_lately = s.last_bad && now - *s.last_bad <= limit;
  // The order of these steps matters. A receiving link whose last data is 6 s old and whose last
  // bad line is fresh becomes silent, loses its signal and turns unreadable in one call.
  if (s.status == "receiving" && no_data) {
    s.status = "silent";
    drop_signal(s);
  }
  // Bytes that arrive but hold no usable line are not silence, and not data either.
  if ((s.status == "silent" || s.status == "connecting") && no_data && bad_lately) s.status = "unreadable";
  if (s.status == "unreadable" && !bad_lately) s.status = "silent";
  if (s.signal_time && now - *s.signal_time > 10s && s.signal) {
    // A fix no longer reported: its satellites are not shown as if it were.
    s.signal->level = "none";
    s.signal->satellites.reset();
    s.signal->hdop.reset();
  }
  bool removed = false;
  for (auto it = s.kind_times.begin(); it != s.kind_times.end();) {
    const auto keep = it->first == "AIS" ? 360s : 10s;
    if (now - it->second > keep) {
      it = s.kind_times.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed) rebuild_data(s);
  // The window opens empty and closes only at an upkeep that follows new lines, so that its ends
  // fall where lines came: a source that sends its second's sentences in one burst then counts
  // whole seconds, whatever the phase of the readers' time-outs. A source gone quiet closes it
  // once the silence limit has passed.
  const bool fresh = s.rate_fresh;
  s.rate_fresh = false;
  // Lines that came before the first upkeep are not counted, because the window they would belong
  // to had no start.
  if (!s.rate_window_start) {
    s.rate_window_start = now;
    s.rate_window_count = 0;
    return;
  }
  const double window = std::chrono::duration<double>(now - *s.rate_window_start).count();
  // 10 lines over 2.5 s give 4 per second. On a quiet link the window closes with few or no lines,
  // which lets the rate fall to 0.
  if (window >= 2 && (fresh || no_data)) {
    s.rate = static_cast<double>(s.rate_window_count) / window;
    s.rate_window_count = 0;
    s.rate_window_start = now;
  }
}

// Takes the mutex, which is not recursive; a caller that holds it already must use
// tick_status_locked.
void tick_status(const LinkHost& host, std::string_view id) {
  const MonoTime now = host.mono_now();
  std::lock_guard l(*host.mutex);
  if (auto* s = find(host, id)) tick_status_locked(*s, now);
}

}  // namespace navorin::connections
