/*
 * Loads the tide and tidal current station tables from JSON and answers heights, speeds, events,
 * datums and trends by station id. A loader throws Fail at the first bad value and returns it as a
 * StationDataError, so no half-read table gets out. Harmonic stations are worked straight from a
 * Predictor; subordinate ones take a reference's events, shift and correct them, and interpolate
 * between the results. After loading, a tide table changes nothing but its cache of reference
 * events, which has its own lock. The process-wide tables load once, on first use, and report a
 * failure through a replaceable function.
 */
#include "tides/stations.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace navorin::tides {
namespace {

using json = nlohmann::json;

// Carries an error out of the nested readers to the load function that catches it. Other
// exceptions, such as running out of memory, are not caught there.
struct Fail {
  StationDataError error;
};

[[noreturn]] void fail_check(const char* name) { throw Fail{{StationDataError::Kind::check, name}}; }
[[noreturn]] void fail_reader(std::string what) { throw Fail{{StationDataError::Kind::reader, std::move(what)}}; }

// Parses a document, refusing duplicated keys (nlohmann would keep the last one).
json parse_strict(std::string_view text) {
  // One set of keys for each object still open, innermost last. The same key in two different
  // objects is fine: {"a":{"x":1},"b":{"x":2}} passes, {"x":1,"x":2} does not.
  std::vector<std::set<std::string>> keys;
  bool duplicate = false;
  std::string duplicate_key;
  json::parser_callback_t cb = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: keys.emplace_back(); break;
      case json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case json::parse_event_t::key:
        // The first repeat is the one noted. It is reported after the parse, so a syntax error
        // later in the text is reported in its place.
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && !duplicate) {
          duplicate = true;
          duplicate_key = parsed.get<std::string>();
        }
        break;
      default: break;
    }
    return true;
  };
  json doc;
  try {
    doc = json::parse(text.begin(), text.end(), cb);
  } catch (const json::exception& e) {
    fail_reader(e.what());
  }
  if (duplicate) fail_reader("the key \"" + duplicate_key + "\" appears twice in one object");
  if (!doc.is_object()) fail_reader("the document is not a JSON object");
  return doc;
}

// An absent optional member gives null, while a member present with the JSON value null gives a
// pointer to that value, and callers must tell the two apart. The pointer leads into obj and lasts
// no longer than it.
const json* member(const json& obj, const char* key, bool required) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) fail_reader(std::string("the member \"") + key + "\" is missing");
    return nullptr;
  }
  return &*it;
}

[[noreturn]] void wrong_type(const char* key) { fail_reader(std::string("the member \"") + key + "\" has the wrong type"); }

double number(const json& obj, const char* key) {
  const json* v = member(obj, key, true);
  if (!v->is_number()) wrong_type(key);
  return v->get<double>();
}

// Absence alone counts as no value: a member written as null is refused as the wrong type.
std::optional<double> opt_number(const json& obj, const char* key) {
  const json* v = member(obj, key, false);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrong_type(key);
  return v->get<double>();
}

std::string text(const json& obj, const char* key) {
  const json* v = member(obj, key, true);
  if (!v->is_string()) wrong_type(key);
  return v->get<std::string>();
}

// A number written with a fraction, even 2.0, is refused. An unsigned value too large for int64
// becomes INT64_MAX instead of wrapping to a negative one, so it still fails an index check
// against a table's size.
std::int64_t integer(const json& v, const char* key) {
  if (!v.is_number_integer()) wrong_type(key);
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
  }
  return v.get<std::int64_t>();
}

const json& array(const json& obj, const char* key) {
  const json* v = member(obj, key, true);
  if (!v->is_array()) wrong_type(key);
  return *v;
}

const json& object_item(const json& v, const char* what) {
  if (!v.is_object()) wrong_type(what);
  return v;
}

// Terms name a constituent by its position in this list, so an unknown name keeps its place as a
// null pointer. Dropping it would shift the indices after it. The two loaders treat the null
// differently.
std::vector<const Constituent*> constituent_names(const json& doc) {
  std::vector<const Constituent*> out;
  for (const json& n : array(doc, "constituents")) {
    if (!n.is_string()) wrong_type("constituents");
    out.push_back(find_constituent(n.get<std::string>()));
  }
  return out;
}

struct Triple {
  std::int64_t index;
  double amplitude, phase;
};

// Refuses a negative index, which lets the callers cast it to unsigned and compare it with the
// size alone. Whether the numbers are finite is left to them.
Triple triple(const json& t) {
  if (!t.is_array() || t.size() != 3) fail_reader("a term is not a triple");
  if (!t[1].is_number() || !t[2].is_number()) wrong_type("c");
  std::int64_t i = integer(t[0], "c");
  if (i < 0) wrong_type("c");
  return {i, t[1].get<double>(), t[2].get<double>()};
}

std::int64_t version_of(const json& doc) { return integer(*member(doc, "version", true), "version"); }

// The loaders call this before they read other members, so a document of another version is
// reported as such and not as one with missing members.
void check_version(const json& doc, std::int64_t want) {
  const std::int64_t v = version_of(doc);
  if (v != want) throw Fail{{StationDataError::Kind::version, std::to_string(v)}};
}

// These ASCII tests do not depend on the locale and take any char value, including the negative
// ones that the cctype functions do not allow.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_upper(c) || is_lower(c); }

// A static inside the function is built on the first call, so the reporter can be set or used even
// while other statics are being initialised.
std::function<void(const std::string&)>& reporter() {
  static std::function<void(const std::string&)> r;
  return r;
}
std::mutex& reporter_mutex() {
  static std::mutex m;
  return m;
}

void report(const std::string& message) {
  // The call goes to a copy taken under the lock. With the lock still held, a reporter that itself
  // set a new reporter would wait on this mutex for ever.
  std::function<void(const std::string&)> r;
  {
    std::lock_guard lock(reporter_mutex());
    r = reporter();
  }
  if (r)
    r(message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
}

// strong_order ranks NaN as well, where a plain < would break the ordering that the sort relies
// on. The sort is stable, so events of equal time stay in the order they were found.
template <typename Events>
void sort_by_time(Events& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return std::strong_order(a.unix, b.unix) < 0; });
}

constexpr double kPi = 3.141592653589793;

}  // namespace

std::string StationDataError::message() const {
  switch (kind) {
    case Kind::reader: return "The station document could not be read: " + detail + ".";
    case Kind::version: return "The station document has version " + detail + ", which this program does not read.";
    case Kind::check: return "The station document holds a bad value: " + detail + ".";
  }
  return detail;
}

// Rewrites words that are wholly in capitals, keeping the first letter: "ST. JOHNS RIVER, ICWW"
// becomes "St. Johns River, ICWW". Single letters stay, a word with a small letter in it stays,
// and of the two-letter words just ST, MT and FT change, so NW is kept. Bytes other than ASCII
// letters are copied unchanged and end a word.
std::string prettify_station_name(std::string_view name) {
  static const std::set<std::string_view> keep3 = {"GPS", "USA", "NWS", "NNE", "ENE", "ESE",
                                                   "SSE", "SSW", "WSW", "WNW", "NNW"};
  static const std::set<std::string_view> keep4 = {"ICWW", "USCG", "NOAA"};
  std::string out(name);
  std::size_t i = 0;
  while (i < out.size()) {
    if (!is_letter(out[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    bool all_upper = true;
    while (j < out.size() && is_letter(out[j])) {
      if (!is_upper(out[j])) all_upper = false;
      ++j;
    }
    // A view into out itself. The rewrite below changes letters in place and not the length, so
    // the indices and the view stay valid.
    const std::string_view word(out.data() + i, j - i);
    bool rewrite = all_upper;
    if (rewrite) {
      if (word.size() == 1) rewrite = false;
      else if (word.size() == 2) rewrite = word == "ST" || word == "MT" || word == "FT";
      else if (word.size() == 3 && keep3.count(word)) rewrite = false;
      else if (word.size() == 4 && keep4.count(word)) rewrite = false;
    }
    if (rewrite)
      for (std::size_t k = i + 1; k < j; ++k) out[k] = static_cast<char>(out[k] - 'A' + 'a');
    i = j;
  }
  return out;
}

// ---- Tide table ----

StationResult<TideTable> TideTable::load(std::string_view text_in) {
  try {
    const json doc = parse_strict(text_in);
    check_version(doc, 1);
    const auto names = constituent_names(doc);
    TideTable table;
    // Held by shared pointer, so copies of the table fill and use one cache. Its keys are
    // positions in stations_, which the copies have in common.
    table.event_cache_ = std::make_shared<EventCache>();
    for (const json& item : array(doc, "harmonic")) {
      const json& e = object_item(item, "harmonic");
      TideStation s;
      s.id = text(e, "id");
      s.name = text(e, "name");
      s.state = text(e, "state");
      s.lat = number(e, "lat");
      s.lon = number(e, "lon");
      s.msl = number(e, "msl");
      s.mhw = opt_number(e, "mhw");
      s.mhhw = opt_number(e, "mhhw");
      if (!std::isfinite(s.lat) || !std::isfinite(s.lon) || !std::isfinite(s.msl) ||
          (s.mhw && !std::isfinite(*s.mhw)) || (s.mhhw && !std::isfinite(*s.mhhw)))
        fail_check("a position or datum");
      for (const json& tj : array(e, "c")) {
        const Triple t = triple(tj);
        if (!std::isfinite(t.amplitude) || !std::isfinite(t.phase)) fail_check("an amplitude or phase");
        if (static_cast<std::uint64_t>(t.index) >= names.size()) fail_check("a constituent index");
        const Constituent* c = names[static_cast<std::size_t>(t.index)];
        if (!c) continue;  // a constituent this predictor does not know adds nothing
        s.predictor.terms.push_back({c, t.amplitude, t.phase});
      }
      s.predictor.mean = s.msl;
      s.harmonic = true;
      table.stations_.push_back(std::move(s));
    }
    // Harmonic stations must be indexed before the subordinate ones are read, as those look up
    // their reference here. Positions are stored, not pointers, because stations_ still grows and
    // may move its elements. If an id is repeated, the later station is the one found by id.
    for (std::size_t i = 0; i < table.stations_.size(); ++i) table.index_[table.stations_[i].id] = i;
    for (const json& item : array(doc, "subordinate")) {
      const json& e = object_item(item, "subordinate");
      TideStation s;
      s.harmonic = false;
      s.id = text(e, "id");
      s.name = text(e, "name");
      s.state = text(e, "state");
      s.lat = number(e, "lat");
      s.lon = number(e, "lon");
      s.reference = text(e, "ref");
      const std::string rule = text(e, "rule");
      s.hh = number(e, "hh");
      s.hl = number(e, "hl");
      s.th = number(e, "th");
      s.tl = number(e, "tl");
      if (!std::isfinite(s.lat) || !std::isfinite(s.lon) || !std::isfinite(s.hh) || !std::isfinite(s.hl) ||
          !std::isfinite(s.th) || !std::isfinite(s.tl))
        fail_check("a position or offset");
      // The offsets are in minutes, so this allows a day either way. It also bounds the padding
      // that corrected_events adds to a search.
      if (std::fabs(s.th) > 1440 || std::fabs(s.tl) > 1440) fail_check("a time offset");
      if (rule != "R" && rule != "F") fail_check("a height rule");
      s.ratio = rule == "R";
      auto ref = table.index_.find(s.reference);
      // A subordinate station without a harmonic reference is left out and the load goes on, so a
      // chain of subordinate stations is not followed.
      if (ref == table.index_.end() || !table.stations_[ref->second].harmonic) continue;
      const std::size_t pos = table.stations_.size();
      table.index_[s.id] = pos;
      table.stations_.push_back(std::move(s));
    }
    return table;
  } catch (const Fail& f) {
    return f.error;
  }
}

// The pointers handed out here and by search lead into the table's own vector and hold only while
// the table exists.
const TideStation* TideTable::station(std::string_view id) const {
  auto it = index_.find(std::string(id));
  return it == index_.end() ? nullptr : &stations_[it->second];
}

std::vector<std::pair<const TideStation*, double>> TideTable::search(std::size_t count, double lat, double lon,
                                                                     double reach_m) const {
  std::vector<std::pair<const TideStation*, double>> out;
  // The negated test also turns away a reach that is NaN.
  if (count == 0 || !(reach_m >= 0)) return out;
  for (const TideStation& s : stations_) {
    const double d = geodesy::distance_m(lat, lon, s.lat, s.lon, geodesy::kStationSearchRadiusM);
    if (d <= reach_m) out.emplace_back(&s, d);
  }
  // Equal distances keep the table's order. The sort has to come before the cut to count, or
  // nearer stations could be dropped.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return std::strong_order(a.second, b.second) < 0; });
  if (out.size() > count) out.resize(count);
  return out;
}

// A subordinate station loaded later under the same id may have taken the reference's place in the
// index, so the harmonic flag is tested again.
const TideStation* TideTable::reference_of(const TideStation& s) const {
  const TideStation* r = station(s.reference);
  return r && r->harmonic ? r : nullptr;
}

// Extremes of reference stations, kept by piece. uses counts up at each hit or store, and a piece
// remembers its latest count in used, so the smallest used marks the piece to drop. The mutex
// guards both the map and the counter.
struct TideTable::EventCache {
  struct Piece {
    std::vector<TideEvent> events;
    std::uint64_t used = 0;
  };
  std::mutex mutex;
  std::map<std::pair<std::size_t, std::int64_t>, Piece> pieces;  // (reference index, piece number)
  std::uint64_t uses = 0;
};

namespace {

// Pieces of 30 days from 1970, a whole number of the extremes search's 600-s steps, so that
// each piece is searched on the same grid as a single search over many of them would be.
constexpr double kPieceSeconds = 30 * 86400.0;
constexpr std::size_t kMaxPieces = 1024;  // about 60 events each: some 1.5 MB at most

}  // namespace

// Builds the list from whole pieces, numbered by floor(unix / 2592000): a week from 1767225600
// starts in piece 681 (681.8) and ends in piece 682 (682.03). ref must be an element of stations_,
// since its position is worked out from its address.
std::vector<TideEvent> TideTable::reference_extremes(const TideStation& ref, double from, double to) const {
  const double first = std::floor(from / kPieceSeconds), last = std::floor(to / kPieceSeconds);
  // A search far from any year a sailor asks about, or over centuries, isn't kept.
  if (!event_cache_ || !(first >= -1e6 && last <= 1e6 && last - first <= 1200)) return ref.predictor.extremes(from, to);
  const std::size_t station = static_cast<std::size_t>(&ref - stations_.data());
  std::vector<TideEvent> out;
  auto add = [&](const TideEvent& e) {
    // Whole pieces reach beyond the span asked for, so the ends are trimmed here.
    if (e.unix < from || e.unix > to) return;
    // Two highs (or lows) in a row across a join: the same rule as within one search.
    if (!out.empty() && out.back().high == e.high) {
      // Of two neighbouring highs the higher stays, and of two lows the lower. On a tie the
      // earlier high stays, while the later low replaces the earlier one.
      if (e.high ? e.height_m > out.back().height_m : e.height_m <= out.back().height_m) out.back() = e;
      return;
    }
    out.push_back(e);
  };
  for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last); ++k) {
    const std::pair<std::size_t, std::int64_t> key{station, k};
    std::vector<TideEvent> events;
    bool kept = false;
    {
      std::lock_guard l(event_cache_->mutex);
      if (auto it = event_cache_->pieces.find(key); it != event_cache_->pieces.end()) {
        it->second.used = ++event_cache_->uses;
        // A copy, because another thread may drop this piece from the map as soon as the lock is
        // released.
        events = it->second.events;
        kept = true;
      }
    }
    if (!kept) {
      const double a = static_cast<double>(k) * kPieceSeconds, b = a + kPieceSeconds;
      // Searched without the lock, so that other threads are not held up. Two threads may then
      // work out the same piece, and the second store replaces it with an equal one.
      events = ref.predictor.extremes(a, b);
      // An event exactly on the join belongs to the later piece.
      while (!events.empty() && events.back().unix >= b) events.pop_back();
      std::lock_guard l(event_cache_->mutex);
      auto& pieces = event_cache_->pieces;
      // When full, the piece used longest ago goes. The map is ordered by key and not by use, so
      // finding it takes a scan.
      if (pieces.size() >= kMaxPieces) {
        auto oldest = pieces.begin();
        for (auto it = pieces.begin(); it != pieces.end(); ++it)
          if (it->second.used < oldest->second.used) oldest = it;
        pieces.erase(oldest);
      }
      pieces[key] = {events, ++event_cache_->uses};
    }
    for (const TideEvent& e : events) add(e);
  }
  return out;
}

std::vector<TideEvent> TideTable::corrected_events(const TideStation& s, const TideStation& ref, double from,
                                                   double to) const {
  // The reference is searched more widely than asked, because an event outside the span can be
  // shifted into it. With th = 30 and tl = -20 minutes the pad is 43200 + 1800 = 45000 s on each
  // side.
  const double pad = 43200.0 + 60.0 * std::max(std::fabs(s.th), std::fabs(s.tl));
  std::vector<TideEvent> out;
  // The reference's events come from pieces kept between asks: a year at a subordinate station
  // would otherwise search the reference's whole year again at every ask.
  for (const TideEvent& e : reference_extremes(ref, from - pad, to + pad)) {
    TideEvent c = e;
    const double shift = e.high ? s.th : s.tl;
    const double k = e.high ? s.hh : s.hl;
    c.unix = e.unix + shift * 60.0;
    // hh and hl multiply under rule R and add metres under rule F. A 3.0 m high becomes 2.7 m with
    // hh = 0.9 under R, and 3.2 m with hh = 0.2 under F.
    c.height_m = s.ratio ? e.height_m * k : e.height_m + k;
    if (from <= c.unix && c.unix <= to) out.push_back(c);
  }
  // Highs and lows move by different amounts, so the reference's order may no longer hold, and the
  // interpolation needs the events in time order.
  sort_by_time(out);
  return out;
}

namespace {

using EventIt = std::vector<TideEvent>::const_iterator;

// Between the events before and after t (it: the first event after t).
std::optional<double> interpolate_between(const std::vector<TideEvent>& events, EventIt it, double t) {
  if (it == events.begin() || it == events.end()) return std::nullopt;
  const TideEvent& e1 = *it;
  const TideEvent& e0 = *(it - 1);
  // t is at or after e0 and before e1, so the divisor is above zero and r lies from 0 up to 1. The
  // half cosine is level at both events: a third of the way from 0.4 m to 2.4 m, (1 - cos 60°) / 2
  // is 0.25 and the height is 0.9 m.
  const double r = (t - e0.unix) / (e1.unix - e0.unix);
  return e0.height_m + (e1.height_m - e0.height_m) * (1 - std::cos(kPi * r)) / 2;
}

std::optional<double> interpolate_height(const std::vector<TideEvent>& events, double t) {
  auto it = std::upper_bound(events.begin(), events.end(), t, [](double x, const TideEvent& e) { return x < e.unix; });
  return interpolate_between(events, it, t);
}

// Harmonic heights at many instants, with one set of node factors per calendar year.
std::vector<std::optional<double>> harmonic_heights(const Predictor& p, const std::vector<double>& times) {
  const std::vector<double> values = p.values(times);
  return std::vector<std::optional<double>>(values.begin(), values.end());
}

}  // namespace

std::optional<double> TideTable::height(std::string_view id, double unix) const {
  const TideStation* s = station(id);
  if (!s) return std::nullopt;
  if (s->harmonic) return s->predictor.value_at(unix);
  const TideStation* ref = reference_of(*s);
  if (!ref || !std::isfinite(unix)) return std::nullopt;
  // Looks 26 hours to each side for an event before the instant and one after it. Without both
  // there is no height.
  return interpolate_height(corrected_events(*s, *ref, unix - 93600, unix + 93600), unix);
}

std::optional<std::vector<std::optional<double>>> TideTable::heights(std::string_view id,
                                                                     const std::vector<double>& times) const {
  const TideStation* s = station(id);
  if (!s) return std::nullopt;
  if (s->harmonic) return harmonic_heights(s->predictor, times);
  const TideStation* ref = reference_of(*s);
  if (!ref) return std::nullopt;
  double lo = INFINITY, hi = -INFINITY;
  for (double t : times) {
    if (std::isnan(t)) continue;
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  std::vector<std::optional<double>> out;
  if (times.empty() || lo > hi) return out;
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    // An unbounded span has no events to find; each finite instant is worked alone.
    for (double t : times) out.push_back(std::isfinite(t) ? height(id, t) : std::nullopt);
    return out;
  }
  // One search covers the whole span, with the same margin that height uses, in place of a search
  // for each instant.
  const auto events = corrected_events(*s, *ref, lo - 93600, hi + 93600);
  out.reserve(times.size());
  // Times in order (a curve) walk the events once; others look each one up.
  EventIt next = events.begin();
  double last = -INFINITY;
  for (double t : times) {
    if (std::isnan(t)) {
      out.push_back(std::nullopt);
      continue;
    }
    // next must be the first event later than t, as interpolate_between expects. The loop below
    // can move it forwards only, hence the fresh search when t goes back.
    if (t < last)
      next = std::upper_bound(events.begin(), events.end(), t, [](double x, const TideEvent& e) { return x < e.unix; });
    last = t;
    while (next != events.end() && next->unix <= t) ++next;
    out.push_back(interpolate_between(events, next, t));
  }
  return out;
}

std::optional<std::vector<TideEvent>> TideTable::events(std::string_view id, double from, double to) const {
  const TideStation* s = station(id);
  if (!s) return std::nullopt;
  // A span that is not finite gives an empty list, while an unknown station, or a subordinate one
  // without a usable reference, gives no list at all.
  if (!std::isfinite(from) || !std::isfinite(to)) return std::vector<TideEvent>{};
  if (s->harmonic) return s->predictor.extremes(from, to);
  const TideStation* ref = reference_of(*s);
  if (!ref) return std::nullopt;
  return corrected_events(*s, *ref, from, to);
}

std::optional<Datums> TideTable::datums(std::string_view id) const {
  const TideStation* s = station(id);
  if (!s) return std::nullopt;
  if (s->harmonic) return Datums{s->msl, s->mhw, s->mhhw};
  const TideStation* ref = reference_of(*s);
  if (!ref) return std::nullopt;
  auto apply = [&](double x, double k) { return s->ratio ? x * k : x + k; };
  Datums d;
  // msl takes the average of the high and the low correction: 1.0 with hh = 0.3 and hl = 0.1 under
  // rule F gives (1.3 + 1.1) / 2 = 1.2. mhw and mhhw take the high correction alone and stay empty
  // where the reference has none.
  d.msl = (apply(ref->msl, s->hh) + apply(ref->msl, s->hl)) / 2;
  if (ref->mhw) d.mhw = apply(*ref->mhw, s->hh);
  if (ref->mhhw) d.mhhw = apply(*ref->mhhw, s->hh);
  return d;
}

// ---- Current table ----

StationResult<CurrentTable> CurrentTable::load(std::string_view text_in) {
  try {
    const json doc = parse_strict(text_in);
    // Tide documents are version 1 and these are version 2, so a document handed to the wrong
    // loader is refused at once.
    check_version(doc, 2);
    const auto names = constituent_names(doc);
    CurrentTable table;
    for (const json& item : array(doc, "profiles")) {
      const json& e = object_item(item, "profiles");
      Predictor p;
      p.mean = number(e, "mean");
      if (!std::isfinite(p.mean)) fail_check("a mean flow");
      for (const json& tj : array(e, "c")) {
        const Triple t = triple(tj);
        if (!std::isfinite(t.amplitude) || !std::isfinite(t.phase)) fail_check("an amplitude or phase");
        // The tide loader passes over a constituent it does not know; here it makes the whole
        // document fail.
        if (static_cast<std::uint64_t>(t.index) >= names.size() || !names[static_cast<std::size_t>(t.index)])
          fail_check("a constituent");
        p.terms.push_back({names[static_cast<std::size_t>(t.index)], t.amplitude, t.phase});
      }
      table.profiles_.push_back(std::move(p));
    }
    for (const json& item : array(doc, "stations")) {
      const json& e = object_item(item, "stations");
      CurrentStation s;
      s.id = text(e, "id");
      s.name = text(e, "name");
      s.lat = number(e, "lat");
      s.lon = number(e, "lon");
      const std::string kind = text(e, "kind");
      s.flood_deg = number(e, "flood");
      s.ebb_deg = number(e, "ebb");
      // An absent depth and a null one both leave the station without a depth. Text or another
      // type is refused.
      if (const json* d = member(e, "depth", false)) {
        if (!d->is_null() && !d->is_number()) wrong_type("depth");
        if (d->is_number() && std::isfinite(d->get<double>())) s.depth_m = d->get<double>();
      }
      // Read as optional because the kind decides which are needed: "h" takes p, and "s" takes t,
      // a and ref. A member that the kind does not need is ignored.
      const json* p = member(e, "p", false);
      const json* ref = member(e, "ref", false);
      const json* t = member(e, "t", false);
      const json* a = member(e, "a", false);
      if (!std::isfinite(s.lat) || !std::isfinite(s.lon) || !std::isfinite(s.flood_deg) || !std::isfinite(s.ebb_deg))
        fail_check("a position or direction");
      std::int64_t profile = 0;
      if (kind == "h") {
        if (!p) fail_check("a station's kind");
        profile = integer(*p, "p");
      } else if (kind == "s") {
        if (!t || !a || !ref) fail_check("a station's kind");
        if (!t->is_array() || t->size() != 4) wrong_type("t");
        if (!a->is_array() || a->size() != 2) wrong_type("a");
        CurrentStation::Subordinate sub;
        for (std::size_t i = 0; i < 4; ++i) {
          if (!(*t)[i].is_number()) wrong_type("t");
          sub.t[i] = (*t)[i].get<double>();
          if (!std::isfinite(sub.t[i])) fail_check("a time offset");
        }
        for (std::size_t i = 0; i < 2; ++i) {
          if (!(*a)[i].is_number()) wrong_type("a");
          sub.a[i] = (*a)[i].get<double>();
          if (!std::isfinite(sub.a[i])) fail_check("an amplitude ratio");
        }
        // The offsets are in minutes, so this allows 12 hours either way.
        for (double x : sub.t)
          if (std::fabs(x) > 720) fail_check("a time offset");
        profile = integer(*ref, "ref");
        s.subordinate = sub;
      } else {
        fail_check("a station's kind");
      }
      // Profiles are read before stations so that this check has their final number. The index is
      // then a plain position in profiles_.
      if (profile < 0 || static_cast<std::uint64_t>(profile) >= table.profiles_.size()) fail_check("a profile index");
      s.profile = static_cast<std::size_t>(profile);
      table.stations_.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < table.stations_.size(); ++i) table.index_[table.stations_[i].id] = i;
    return table;
  } catch (const Fail& f) {
    return f.error;
  }
}

const CurrentStation* CurrentTable::station(std::string_view id) const {
  auto it = index_.find(std::string(id));
  return it == index_.end() ? nullptr : &stations_[it->second];
}

const CurrentStation* CurrentTable::nearest(double lat, double lon, double reach_m) const {
  const CurrentStation* best = nullptr;
  double best_d = 0;
  for (const CurrentStation& s : stations_) {
    const double d = geodesy::distance_m(lat, lon, s.lat, s.lon, geodesy::kStationSearchRadiusM);
    // Written as a negated test so that a NaN distance or reach skips the station. Among equally
    // near stations the first in the table wins.
    if (!(d <= reach_m)) continue;
    if (!best || d < best_d) {
      best = &s;
      best_d = d;
    }
  }
  return best;
}

const Predictor* CurrentTable::profile_of(const CurrentStation& s) const {
  return s.profile < profiles_.size() ? &profiles_[s.profile] : nullptr;
}

std::optional<EventWindow> CurrentTable::window(std::string_view id, double from, double to) const {
  const CurrentStation* s = station(id);
  if (!s || !s->subordinate) return std::nullopt;
  const Predictor* ref = profile_of(*s);
  if (!ref || !std::isfinite(from) || !std::isfinite(to)) return std::nullopt;
  const auto& sub = *s->subordinate;
  double pad = 0;
  for (double x : sub.t) pad = std::max(pad, std::fabs(x));
  // The largest time offset in seconds plus 8 hours: for 45 minutes, 2700 + 28800 = 31500 s.
  // Events beyond from and to are kept in the window, because an instant near its edge needs a
  // neighbour on the far side.
  pad = 60.0 * pad + 28800.0;
  EventWindow w;
  w.from = from;
  w.to = to;
  // Each kind of event has its own time offset, and the two maxima have a ratio as well. A maximum
  // flood of 2.0 kn with t[1] = -30 and a[0] = 0.6 becomes 1.2 kn, half an hour earlier. Slacks
  // are set to exactly 0.
  for (CurrentEvent e : ref->current_events(from - pad, to + pad)) {
    switch (e.kind) {
      case CurrentEventKind::SlackToFlood: e.unix += sub.t[0] * 60.0; e.kn = 0; break;
      case CurrentEventKind::MaxFlood: e.unix += sub.t[1] * 60.0; e.kn *= sub.a[0]; break;
      case CurrentEventKind::SlackToEbb: e.unix += sub.t[2] * 60.0; e.kn = 0; break;
      case CurrentEventKind::MaxEbb: e.unix += sub.t[3] * 60.0; e.kn *= sub.a[1]; break;
    }
    w.events.push_back(e);
  }
  // Four separate offsets can put neighbours out of order, and bracket searches by time.
  sort_by_time(w.events);
  return w;
}

namespace {

bool is_slack(const CurrentEvent& e) {
  return e.kind == CurrentEventKind::SlackToFlood || e.kind == CurrentEventKind::SlackToEbb;
}

// The two events around an instant, and how far between them it lies as a fraction from 0 up to 1.
// The pointers lead into the window's events, so a Bracket must not outlive its window.
struct Bracket {
  const CurrentEvent* e0;
  const CurrentEvent* e1;
  double r;
};

std::optional<Bracket> bracket(const EventWindow& w, double t) {
  // Instants outside the span asked for get no answer, even where events from the padding lie on
  // both sides of them.
  if (!(w.from <= t && t <= w.to) || w.events.empty()) return std::nullopt;
  auto it = std::upper_bound(w.events.begin(), w.events.end(), t,
                             [](double x, const CurrentEvent& e) { return x < e.unix; });
  if (it == w.events.begin() || it == w.events.end()) return std::nullopt;
  const CurrentEvent& e1 = *it;
  const CurrentEvent& e0 = *(it - 1);
  return Bracket{&e0, &e1, (t - e0.unix) / (e1.unix - e0.unix)};
}

// Follows a quarter wave between a slack and a maximum: a third of the way from slack to 3.0 kn
// gives 3.0 x sin 30° = 1.5 kn, and the fall back to slack mirrors it with a cosine. Two maxima in
// a row, with no slack between them, are joined by a straight line.
double interpolate_speed(const Bracket& b) {
  const bool s0 = is_slack(*b.e0), s1 = is_slack(*b.e1);
  if (s0 && s1) return 0;
  if (s0) return b.e1->kn * std::sin(b.r * kPi / 2);
  if (s1) return b.e0->kn * std::cos(b.r * kPi / 2);
  return b.e0->kn + b.r * (b.e1->kn - b.e0->kn);
}

}  // namespace

std::optional<double> EventWindow::speed_at(double t) const {
  const auto b = bracket(*this, t);
  if (!b) return std::nullopt;
  return interpolate_speed(*b);
}

std::optional<CurrentTrend> EventWindow::trend_at(double t) const {
  const auto b = bracket(*this, t);
  if (!b) return std::nullopt;
  const double v = interpolate_speed(*b);
  // The speed is tested before the position between events, so a weak current is slack even while
  // it builds or eases. The negated form makes a NaN speed slack too.
  if (!(std::fabs(v) >= kSlackKnots)) return CurrentTrend::slack;
  const bool s0 = is_slack(*b->e0), s1 = is_slack(*b->e1);
  // The two cuts add up to 1, so the part called peak takes the same share of the interval before
  // a maximum as after it.
  if (s0 && !s1) return b->r < 0.7978347517914801 ? CurrentTrend::building : CurrentTrend::peak;
  if (!s0 && s1) return b->r > 0.2021652482085199 ? CurrentTrend::easing : CurrentTrend::peak;
  return CurrentTrend::peak;
}

std::optional<std::vector<std::optional<CurrentSpeed>>> CurrentTable::speeds(std::string_view id,
                                                                             const std::vector<double>& times) const {
  const CurrentStation* s = station(id);
  if (!s) return std::nullopt;
  const Predictor* p = profile_of(*s);
  if (!p) return std::nullopt;
  std::vector<std::optional<CurrentSpeed>> out;
  if (!s->subordinate) {
    // Reading *h needs no test, because harmonic_heights fills in a value for each time.
    for (const auto& h : harmonic_heights(*p, times)) out.push_back(CurrentSpeed{*h, false});
    return out;
  }
  double lo = INFINITY, hi = -INFINITY;
  for (double t : times) {
    if (std::isnan(t)) continue;
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  if (!std::isfinite(lo)) return out;
  // One window serves all the instants. If there is none, as when hi is infinite, each instant
  // gets an empty entry, so the list still matches times.
  const auto w = window(id, lo, hi);
  for (double t : times) {
    std::optional<double> v = w ? w->speed_at(t) : std::nullopt;
    out.push_back(v ? std::optional<CurrentSpeed>(CurrentSpeed{*v, true}) : std::nullopt);
  }
  return out;
}

std::optional<CurrentSpeed> CurrentTable::speed(std::string_view id, double unix) const {
  auto all = speeds(id, {unix});
  // speeds can give an empty list, as it does for a NaN instant at a subordinate station, so
  // front() needs this test.
  if (!all || all->empty()) return std::nullopt;
  return all->front();
}

std::optional<std::vector<CurrentEvent>> CurrentTable::events(std::string_view id, double from, double to) const {
  const CurrentStation* s = station(id);
  if (!s) return std::nullopt;
  const Predictor* p = profile_of(*s);
  if (!p) return std::nullopt;
  if (!std::isfinite(from) || !std::isfinite(to)) return std::vector<CurrentEvent>{};
  std::vector<CurrentEvent> all;
  if (!s->subordinate) {
    all = p->current_events(from, to);
  } else {
    auto w = window(id, from, to);
    if (!w) return std::nullopt;
    all = std::move(w->events);
  }
  std::vector<CurrentEvent> out;
  // A window also holds the events of its padding, so they are cut back to the span here, both
  // ends included.
  for (const auto& e : all)
    if (from <= e.unix && e.unix <= to) out.push_back(e);
  return out;
}

std::optional<CurrentTrend> CurrentTable::trend(std::string_view id, double unix) const {
  const CurrentStation* s = station(id);
  if (!s) return std::nullopt;
  const Predictor* p = profile_of(*s);
  if (!p) return std::nullopt;
  if (!s->subordinate) return p->trend(unix);
  // A span of no length is enough: window pads it by at least 8 hours on each side, where bracket
  // then finds its two events.
  const auto w = window(id, unix, unix);
  if (!w) return std::nullopt;
  return w->trend_at(unix);
}

// ---- Process-wide tables ----

namespace {

// Turns a refused document into one message and an empty result. Table needs a static load that
// returns either the table or a StationDataError.
template <typename Table>
std::optional<Table> load_reported(std::string_view document, const char* predictions, const char* table) {
  auto r = Table::load(document);
  if (auto* t = std::get_if<Table>(&r)) return std::move(*t);
  report(std::string(predictions) + " predictions are not available: the " + table + " did not load. " +
         std::get<StationDataError>(r).message());
  return std::nullopt;
}

}  // namespace

std::optional<TideTable> load_tide_table_reported(std::string_view document) {
  return load_reported<TideTable>(document, "Tide", "tide station table");
}

std::optional<CurrentTable> load_current_table_reported(std::string_view document) {
  return load_reported<CurrentTable>(document, "Tidal current", "tidal current station table");
}

// Loaded on first use; threads that ask meanwhile wait for the one load.
const TideTable* tide_table() {
  // A failed load is kept too: it is reported once, and later calls return null without trying
  // again. A reporter has to be set before the first call to hear of it.
  static const std::optional<TideTable> table = load_tide_table_reported(embedded_tide_document());
  return table ? &*table : nullptr;
}

const CurrentTable* current_table() {
  static const std::optional<CurrentTable> table = load_current_table_reported(embedded_current_document());
  return table ? &*table : nullptr;
}

std::optional<std::string> tide_data_generated() {
  static const std::optional<std::string> generated = []() -> std::optional<std::string> {
    try {
      const std::string_view doc = embedded_tide_document();
      // Parses the document afresh, without the version and duplicate key checks, so this text can
      // be had even when tide_table gives null. The whole document is read for one member, which
      // is why the result is kept.
      const json header = json::parse(doc.begin(), doc.end());
      auto it = header.find("generated");
      if (!header.is_object() || it == header.end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    } catch (const json::exception&) {
      return std::nullopt;
    }
  }();
  return generated;
}

// An empty function brings back the messages on stderr. A report already under way in another
// thread may still go to the old function, of which it holds a copy.
void set_station_data_reporter(std::function<void(const std::string&)> r) {
  std::lock_guard lock(reporter_mutex());
  reporter() = std::move(r);
}

}  // namespace navorin::tides
