/*
 * Turns tide and current tables into answers for a point and time, keeps the latest answers in
 * TidesState, and writes them as JSON. Work runs in three steps: begin checks the fields and takes
 * a sequence number, run computes from the job alone without touching TidesState, and finish
 * stores the result under that number. A newer request or a clear moves the number on, which is
 * how late results are recognised. The compute functions also read the shared tables, and
 * subordinate current stations go through a mutex-guarded cache of event windows.
 */
#include "tides/answers.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace navorin::tides {
namespace {

constexpr double kMaxWindow = 259200;  // three days
// Seconds searched ahead for the next event, 48 hours.
constexpr double kNextSpan = 172800;
// Metres, equal to 50 nautical miles; the search radius when the request brings no usable station
// distance.
constexpr double kNearbyReach = 92600;

double r1(double x) { return std::round(x * 10) / 10; }
double r3(double x) { return std::round(x * 1000) / 1000; }
double r2(double x) { return std::round(x * 100) / 100; }

TideEvent rounded(const TideEvent& e) { return {std::round(e.unix), r3(e.height_m), e.high}; }

// NaN and infinities fail here, as do empty or reversed windows. The upper bound also limits the
// work: at one sample per 600 s, the longest window gives 433 samples.
bool finite_window(double from, double to) {
  return std::isfinite(from) && std::isfinite(to) && from < to && to - from <= kMaxWindow;
}

bool finite_point(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

// Samples every 600 s with both ends included. The last step is clamped to the end of the window,
// so 0 to 1500 gives 0, 600, 1200, 1500. Callers check the window with finite_window first, which
// keeps the cast to long in range.
std::vector<double> window_times(double from, double to) {
  const auto n = static_cast<long>(std::ceil((to - from) / 600));
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(n) + 1);
  for (long i = 0; i <= n; ++i) times.push_back(std::min(from + static_cast<double>(i) * 600, to));
  return times;
}

// Minimal JSON writing in the key order each record gives.
struct Writer {
  std::string out;
  // True when the next item needs no comma before it: just after an opening bracket or after a
  // key.
  bool first = true;
  // Writes no comma itself. After a key none is due, but an object or array that is an element of
  // an array needs a sep() call from the caller first.
  void open(char c) {
    out += c;
    first = true;
  }
  // Whatever follows a closed bracket at the outer level is a sibling, so the next sep() must
  // write a comma.
  void close(char c) {
    out += c;
    first = false;
  }
  void sep() {
    if (!first) out += ',';
    first = false;
  }
  // Setting first again after the colon stops the value's own sep() from putting a comma between
  // key and value.
  void key(const char* k) {
    sep();
    append_json_string(out, k);
    out += ':';
    first = true;
  }
  void num(double v) {
    sep();
    append_json_number(out, v);
  }
  void uint(std::uint64_t v) {
    sep();
    out += std::to_string(v);
  }
  void str(std::string_view s) {
    sep();
    append_json_string(out, s);
  }
  void boolean(bool b) {
    sep();
    out += b ? "true" : "false";
  }
  void null() {
    sep();
    out += "null";
  }
  void raw(std::string_view s) {
    sep();
    out += s;
  }
  // An absent value is still written, as null, so the key before it is never left without a value.
  void opt_num(const std::optional<double>& v) { v ? num(*v) : null(); }
  void opt_str(const std::optional<std::string>& v) { v ? str(*v) : null(); }
};

void write_event(Writer& w, const TideEvent& e) {
  w.open('{');
  w.key("unix"), w.num(e.unix);
  w.key("height_m"), w.num(e.height_m);
  w.key("high"), w.boolean(e.high);
  w.close('}');
}

void write_curve(Writer& w, const std::vector<std::pair<double, double>>& curve) {
  w.open('[');
  for (const auto& [t, v] : curve) {
    // Needed because open() adds no comma; the numbers inside the pair separate themselves. Two
    // points come out as [[t,v],[t,v]].
    w.sep();
    w.open('[');
    w.num(t);
    w.num(v);
    w.close(']');
  }
  w.close(']');
}

void write_turns(Writer& w, const std::vector<TideEvent>& turns) {
  w.open('[');
  for (const auto& e : turns) {
    w.sep();
    write_event(w, e);
  }
  w.close(']');
}

void write_figures(Writer& w, const std::vector<TideAdjustedFigure>& list) {
  w.open('[');
  for (const auto& f : list) {
    w.sep();
    w.open('{');
    w.key("what"), w.str(f.what);
    w.key("charted"), w.str(f.charted);
    w.key("text"), w.str(f.text);
    w.close('}');
  }
  w.close(']');
}

// Both slack kinds share one word, so the direction of the turn is not carried in the JSON. The
// return after the switch covers a value outside the enumerators.
const char* event_word(CurrentEventKind k) {
  switch (k) {
    case CurrentEventKind::SlackToFlood:
    case CurrentEventKind::SlackToEbb: return "slack";
    case CurrentEventKind::MaxFlood: return "flood";
    case CurrentEventKind::MaxEbb: return "ebb";
  }
  return "slack";
}

void write_current_event(Writer& w, const CurrentEvent& e) {
  w.open('{');
  w.key("unix"), w.num(std::round(e.unix));
  w.key("kind"), w.str(event_word(e.kind));
  w.key("kn"), w.num(r2(e.kn));
  w.close('}');
}

}  // namespace

// Rewrites charted depths and clearances for a tide height h. Depths are added to h directly, so h
// must be measured from the same zero as the charted depths, which the text calls MLLW. Results
// are appended to the answer's readings, dangers and clearances without clearing what is there.
void restate_readings(TideAnswer& a, const std::vector<ExplainReading>& readings, const Datums& datums, double h,
                      DepthUnit unit) {
  // Drops a figure only when it equals one already listed, so the same danger reported twice shows
  // once; the list has no length cap.
  auto add_unique = [](std::vector<TideAdjustedFigure>& list, TideAdjustedFigure f) {
    for (const auto& g : list)
      if (g == f) return;
    list.push_back(std::move(f));
  };
  // Duplicates are judged by the finished text, and the list stops growing at three entries, so
  // earlier readings win over later ones.
  auto add_reading = [&](std::string text) {
    for (const auto& r : a.readings)
      if (r == text) return;
    if (a.readings.size() <= 2) a.readings.push_back(std::move(text));
  };
  for (const ExplainReading& r : readings) {
    switch (r.kind) {
      case ExplainReading::Kind::depth: {
        const double v = r.value;
        // A negative depth is ground that dries, shown as a positive height. With v = -1.2 and h =
        // 0.5 the sum is -0.7, so the text says dry; with h = 2.0 it gives a depth of 0.8.
        const std::string s = v < 0 ? "dries " + format_depth(unit, -v) : format_depth(unit, v);
        const std::string text = h + v <= 0 ? "Dry with the estimated tide (" + s + " MLLW)"
                                            : "Depth " + format_depth(unit, h + v) + " including estimated tide (" +
                                                  s + " MLLW)";
        // A labelled depth goes to the dangers with its charted figure; one without a label is an
        // ordinary reading and counts towards the cap of three.
        if (r.label)
          add_unique(a.dangers, {*r.label, format_depth(unit, std::fabs(v)), text});
        else
          add_reading(text);
        break;
      }
      case ExplainReading::Kind::area: {
        const double v = r.value;
        // The two ends of the depth range are compared as printed in the chosen unit, not as
        // numbers. Ends that differ by less than the display shows count as one exact depth;
        // otherwise v is worded as a minimum.
        const bool exact = r.drval2 && format_depth(unit, *r.drval2) == format_depth(unit, v);
        std::string s, prefix;
        if (exact) {
          s = v < 0 ? "dries " + format_depth(unit, -v) : format_depth(unit, v);
        } else {
          s = v < 0 ? "dries up to " + format_depth(unit, -v) : "at least " + format_depth(unit, v);
          prefix = " at least";
        }
        add_reading(h + v <= 0 ? "May be dry with the estimated tide (" + s + " MLLW)"
                               : "Depth" + prefix + " " + format_depth(unit, h + v) + " including estimated tide (" +
                                     s + " MLLW)");
        break;
      }
      case ExplainReading::Kind::clearance: {
        const double v = r.value;
        std::optional<double> d;
        const char* name = nullptr;
        // The clearance is charted above a tidal datum, so that datum's height is needed to bring
        // it to the same zero as h. Other datum codes, or a station lacking the datum, leave d
        // empty and the reading is left out.
        if (r.datum == 3 || r.datum == 19) d = datums.msl, name = "MSL";
        else if (r.datum == 16) d = datums.mhw, name = "MHW";
        else if (r.datum == 21) d = datums.mhhw, name = "MHHW";
        if (!d) break;
        // The gap left is charted clearance plus datum height minus tide: 10 above a datum at 1.5
        // with the tide at 0.5 leaves 11.0. It stops at zero when the water reaches the structure.
        const std::string text = format_height(unit, std::max(v + *d - h, 0.0)) + " clearance including estimated tide (" +
                                 format_height(unit, v) + " " + name + ")";
        add_unique(a.clearances, {r.label.value_or(""), format_height(unit, v), text});
        break;
      }
    }
  }
}

// The match is exact and case-sensitive; a missing or unknown setting gives metres.
DepthUnit depth_unit_from_setting(const std::optional<std::string>& value) {
  if (value && *value == "feet") return DepthUnit::feet;
  if (value && *value == "fathoms") return DepthUnit::fathoms;
  return DepthUnit::metres;
}

// The tolerance is in degrees, about 0.1 mm of latitude, so it absorbs floating-point noise and
// nothing more. Longitude is not wrapped: 180 and -180 count as different points.
bool same_point(double lat1, double lon1, double lat2, double lon2) {
  return std::fabs(lat1 - lat2) <= 1e-9 && std::fabs(lon1 - lon2) <= 1e-9;
}

// Returns nothing only when the window is bad, the table is absent or no station is found. After
// that, a failed lookup leaves its own field empty and the rest of the answer stands. The seq is
// filled in later by finish_tide_at.
std::optional<TideAnswer> compute_tide_answer(const TideAtFields& f, const std::vector<ExplainReading>& readings,
                                              DepthUnit unit, double lat, double lon, double at) {
  if (!finite_window(f.from, f.to)) return std::nullopt;
  const TideTable* table = tide_table();
  if (!table) return std::nullopt;
  std::vector<std::pair<const TideStation*, double>> candidates;
  // A missing, non-finite or non-positive distance skips this search and leaves candidates empty,
  // which leads to the fallback below.
  if (f.station_m && std::isfinite(*f.station_m) && *f.station_m > 0)
    candidates = table->search(1, lat, lon, *f.station_m);
  if (candidates.empty()) {
    // The wider search is made only when there are readings to restate; without them, finding no
    // station here means no answer.
    if (readings.empty()) return std::nullopt;
    candidates = table->search(3, lat, lon, kNearbyReach);
    if (candidates.empty()) return std::nullopt;
  }
  const TideStation* chosen = candidates.front().first;
  // The requested station counts only if it is among the candidates; otherwise the first candidate
  // stays chosen, so a stale id from another place has no effect.
  if (f.station)
    for (const auto& c : candidates)
      if (c.first->id == *f.station) {
        chosen = c.first;
        break;
      }

  TideAnswer a;
  a.lat = lat;
  a.lon = lon;
  a.at = at;
  a.from = f.from;
  a.to = f.to;
  a.chosen = chosen->id;
  for (const auto& [s, d] : candidates)
    a.stations.push_back({s->id, prettify_station_name(s->name), s->state, s->lat, s->lon, std::round(d)});
  // A non-harmonic station is predicted from a reference station, whose name is given so the
  // reader can see what the figures follow.
  if (!chosen->harmonic)
    if (const TideStation* ref = table->station(chosen->reference)) a.follows = prettify_station_name(ref->name);
  if (auto h = table->height(chosen->id, at)) a.height_m = r3(*h);
  if (auto ev = table->events(chosen->id, at, at + kNextSpan); ev && !ev->empty()) a.next = rounded(ev->front());
  if (auto ev = table->events(chosen->id, f.from, f.to))
    for (const auto& e : *ev) a.turns.push_back(rounded(e));
  const auto times = window_times(f.from, f.to);
  // Times without a height are skipped, so neighbouring points of the curve may be more than 600 s
  // apart.
  if (auto hs = table->heights(chosen->id, times))
    for (std::size_t i = 0; i < hs->size() && i < times.size(); ++i)
      if ((*hs)[i]) a.curve.emplace_back(times[i], r3(*(*hs)[i]));
  // Restating needs the height at this moment, not the curve, so without it the readings stay
  // empty. The height passed on is the one already rounded to three decimals, matching the height
  // in the answer.
  if (auto datums = table->datums(chosen->id); datums && a.height_m && !readings.empty())
    restate_readings(a, readings, *datums, *a.height_m, unit);
  return a;
}

// Unlike compute_tide_answer, this gives no answer at all when the station has no height at the
// asked time. The spans before_s and after_s matter only when detail is set.
std::optional<ChartTide> compute_chart_tide(const std::optional<std::string>& station, bool detail, double before_s,
                                            double after_s, double lat, double lon, double at) {
  const TideTable* table = tide_table();
  if (!table) return std::nullopt;
  // An unknown station id is treated like none given and falls back to a search around the point.
  const TideStation* s = station ? table->station(*station) : nullptr;
  if (!s) {
    auto near = table->search(1, lat, lon, kNearbyReach);
    if (near.empty()) return std::nullopt;
    s = near.front().first;
  }
  const auto h = table->height(s->id, at);
  if (!h) return std::nullopt;
  ChartTide c;
  c.height_m = r3(*h);
  c.station = prettify_station_name(s->name);
  c.at = at;
  // On the mean sphere, where the search that found the station uses its own.
  c.distance_m = std::round(geodesy::distance_m(lat, lon, s->lat, s->lon, geodesy::kMeanEarthRadiusM));
  if (detail) {
    // Compares the unrounded heights ten minutes apart, since rounding to three decimals could
    // hide a small change near a turn. If the later height is missing, rising stays unset.
    if (auto later = table->height(s->id, at + 600)) c.rising = *later > *h;
    if (auto ev = table->events(s->id, at, at + kNextSpan); ev && !ev->empty()) c.next = rounded(ev->front());
    if (auto ev = table->events(s->id, at - before_s, at + after_s))
      for (const auto& e : *ev) c.turns.push_back(rounded(e));
    // Steps are counted from the start of the span, so 6 h before and 12 h after give 64800 / 600
    // = 108 steps and 109 points.
    const auto n = static_cast<long>(std::ceil((before_s + after_s) / 600));
    std::vector<double> times;
    for (long i = 0; i <= n; ++i) times.push_back(at - before_s + static_cast<double>(i) * 600);
    if (auto hs = table->heights(s->id, times))
      for (std::size_t i = 0; i < hs->size(); ++i)
        if ((*hs)[i]) c.curve.emplace_back(times[i], r3(*(*hs)[i]));
  }
  return c;
}

std::string tide_stations_geojson() {
  Writer w;
  w.open('{');
  w.key("features");
  w.open('[');
  // Without a table the result is still a valid collection with an empty features array.
  if (const TideTable* table = tide_table()) {
    for (const TideStation& s : table->stations()) {
      w.sep();
      w.open('{');
      w.key("geometry");
      w.open('{');
      w.key("coordinates");
      w.open('[');
      // GeoJSON positions put longitude first.
      w.num(s.lon);
      w.num(s.lat);
      w.close(']');
      w.key("type"), w.str("Point");
      w.close('}');
      w.key("properties");
      w.open('{');
      w.key("name"), w.str(prettify_station_name(s.name));
      w.close('}');
      w.key("type"), w.str("Feature");
      w.close('}');
    }
  }
  w.close(']');
  w.key("type"), w.str("FeatureCollection");
  w.close('}');
  // The string is a member of a local, which a plain return would copy; the move avoids that.
  return std::move(w.out);
}

// Writes every key each time, with null for what is absent, whereas chart_tide_json leaves absent
// keys out.
std::string tide_answer_json(const TideAnswer& a) {
  Writer w;
  w.open('{');
  w.key("seq"), w.uint(a.seq);
  w.key("lat"), w.num(a.lat);
  w.key("lon"), w.num(a.lon);
  w.key("readings");
  w.open('[');
  for (const auto& r : a.readings) w.str(r);
  w.close(']');
  w.key("clearances"), write_figures(w, a.clearances);
  w.key("dangers"), write_figures(w, a.dangers);
  w.key("stations");
  w.open('[');
  for (const auto& s : a.stations) {
    w.sep();
    w.open('{');
    w.key("id"), w.str(s.id);
    w.key("name"), w.str(s.name);
    w.key("state"), w.str(s.state);
    w.key("lat"), w.num(s.lat);
    w.key("lon"), w.num(s.lon);
    w.key("distance_m"), w.num(s.distance_m);
    w.close('}');
  }
  w.close(']');
  w.key("chosen"), w.str(a.chosen);
  w.key("follows"), w.opt_str(a.follows);
  w.key("at"), w.num(a.at);
  w.key("height_m"), w.opt_num(a.height_m);
  w.key("next");
  if (a.next)
    write_event(w, *a.next);
  else
    w.null();
  w.key("from"), w.num(a.from);
  w.key("to"), w.num(a.to);
  w.key("curve"), write_curve(w, a.curve);
  w.key("turns"), write_turns(w, a.turns);
  w.close('}');
  return std::move(w.out);
}

std::string chart_tide_json(const ChartTide& c) {
  Writer w;
  w.open('{');
  w.key("height_m"), w.num(c.height_m);
  w.key("station"), w.str(c.station);
  w.key("at"), w.num(c.at);
  w.key("distance_m"), w.num(c.distance_m);
  // The comma operator keeps key and value in one statement under the if. Split into two
  // statements without braces, the value would be written even when its key is not.
  if (c.rising) w.key("rising"), w.boolean(*c.rising);
  if (c.next) w.key("next"), write_event(w, *c.next);
  if (!c.curve.empty()) w.key("curve"), write_curve(w, c.curve);
  if (!c.turns.empty()) w.key("turns"), write_turns(w, c.turns);
  w.close('}');
  return std::move(w.out);
}

// ---- Currents ----

std::optional<CurrentAnswer> compute_current_answer(double reach_m, double from, double to, DepthUnit unit, double lat,
                                                    double lon, double at) {
  const CurrentTable* table = current_table();
  if (!table || !finite_window(from, to)) return std::nullopt;
  const CurrentStation* s = table->nearest(lat, lon, reach_m);
  if (!s) return std::nullopt;
  const auto times = window_times(from, to);
  // A station without speeds for the window gives no answer, while a single missing sample only
  // leaves a gap in the curve.
  const auto speeds = table->speeds(s->id, times);
  if (!speeds) return std::nullopt;
  CurrentAnswer a;
  for (std::size_t i = 0; i < speeds->size() && i < times.size(); ++i)
    if ((*speeds)[i]) a.curve.emplace_back(times[i], r2((*speeds)[i]->kn));
  if (auto v = table->speed(s->id, at)) a.kn = r2(v->kn);
  a.id = s->id;
  a.name = prettify_station_name(s->name);
  a.flood_deg = s->flood_deg;
  a.ebb_deg = s->ebb_deg;
  if (s->depth_m) a.depth = format_depth(unit, *s->depth_m);
  // Subordinate stations are the ones marked as estimated.
  a.estimated = s->subordinate.has_value();
  // Events are kept unrounded here; write_current_event rounds them on the way out.
  if (auto ev = table->events(s->id, from, to)) a.events = *ev;
  if (auto ev = table->events(s->id, at, at + kNextSpan))
    for (const auto& e : *ev)
      if (e.unix > at) {
        a.next = e;
        break;
      }
  a.lat = lat;
  a.lon = lon;
  a.at = at;
  a.from = from;
  a.to = to;
  return a;
}

std::string current_answer_json(const CurrentAnswer& a) {
  Writer w;
  w.open('{');
  w.key("seq"), w.uint(a.seq);
  w.key("lat"), w.num(a.lat);
  w.key("lon"), w.num(a.lon);
  w.key("id"), w.str(a.id);
  w.key("name"), w.str(a.name);
  w.key("estimated"), w.boolean(a.estimated);
  w.key("depth"), w.opt_str(a.depth);
  w.key("flood_deg"), w.num(a.flood_deg);
  w.key("ebb_deg"), w.num(a.ebb_deg);
  w.key("slack_kn"), w.num(kSlackKnots);
  w.key("at"), w.num(a.at);
  w.key("kn"), w.opt_num(a.kn);
  w.key("from"), w.num(a.from);
  w.key("to"), w.num(a.to);
  w.key("curve"), write_curve(w, a.curve);
  w.key("events");
  w.open('[');
  for (const auto& e : a.events) {
    w.sep();
    write_current_event(w, e);
  }
  w.close(']');
  w.key("next");
  if (a.next)
    write_current_event(w, *a.next);
  else
    w.null();
  w.close('}');
  return std::move(w.out);
}

namespace {

// The mutex guards both the map and the counter. Windows are keyed by station id, with one window
// per station.
struct SeriesCache {
  std::mutex mutex;
  std::unordered_map<std::string, EventWindow> windows;
  // Counts windows built since the program started; clearing the cache does not reset it.
  std::uint64_t made = 0;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
SeriesCache& series_cache() {
  static SeriesCache cache;
  return cache;
}

// Tested before an insert with a strict comparison, so the map can hold 3001 windows before it is
// emptied.
constexpr std::size_t kCacheLimit = 3000;

}  // namespace

SubordinateCacheStats subordinate_series_cache_stats() {
  auto& c = series_cache();
  std::lock_guard lock(c.mutex);
  return {c.windows.size(), c.made};
}

void clear_subordinate_series_cache() {
  auto& c = series_cache();
  std::lock_guard lock(c.mutex);
  c.windows.clear();
}

// Gives one GeoJSON feature for the arrow at a station, or nothing when its speed cannot be worked
// out. Harmonic stations are evaluated directly from their profile; subordinate ones need a window
// of events, which is costly enough to be cached.
std::optional<std::string> current_station_feature(const CurrentStation& station, double at) {
  const CurrentTable* table = current_table();
  if (!table) return std::nullopt;
  double kn = 0;
  CurrentTrend trend = CurrentTrend::slack;
  if (!station.subordinate) {
    // Straight from the station's profile: the map asks this of hundreds of stations at once.
    if (station.profile >= table->profiles().size()) return std::nullopt;
    const Predictor& profile = table->profiles()[station.profile];
    kn = profile.value_at(at);
    trend = profile.trend(at);
  } else {
    EventWindow w;
    {
      auto& c = series_cache();
      std::lock_guard lock(c.mutex);
      auto it = c.windows.find(station.id);
      // A cached window serves only times inside its own range, ends included. A time outside it
      // builds a new window that replaces the old one for that station.
      if (it != c.windows.end() && it->second.from <= at && at <= it->second.to) {
        // Copied under the lock, so the speed and trend below can be worked out after unlocking
        // even if another thread clears the map.
        w = it->second;
      } else {
        // Built with the lock held: other threads wait, but two of them never build the same
        // window at once. Reaching two days either way lets later calls with nearby times reuse
        // it.
        auto made = table->window(station.id, at - 172800, at + 172800);
        if (!made) return std::nullopt;
        ++c.made;
        // The whole map is dropped rather than single entries, so no record of use is needed;
        // windows still wanted are simply built again.
        if (c.windows.size() > kCacheLimit) c.windows.clear();
        c.windows[station.id] = *made;
        w = std::move(*made);
      }
    }
    const auto v = w.speed_at(at);
    const auto t = w.trend_at(at);
    if (!v || !t) return std::nullopt;
    kn = *v;
    trend = *t;
  }
  const double heading = arrow_heading(kn, station.flood_deg, station.ebb_deg);
  Writer w;
  w.open('{');
  w.key("geometry");
  w.open('{');
  w.key("coordinates");
  w.open('[');
  w.num(station.lon);
  w.num(station.lat);
  w.close(']');
  w.key("type"), w.str("Point");
  w.close('}');
  w.key("properties");
  w.open('{');
  w.key("heading"), w.num(heading);
  w.key("kind"), w.str(station.subordinate ? "subordinate" : "harmonic");
  // The sign is dropped because the heading already tells flood from ebb.
  w.key("kn"), w.num(r1(std::fabs(kn)));
  w.key("trend"), w.str(trend_word(trend));
  w.close('}');
  w.key("type"), w.str("Feature");
  w.close('}');
  return std::move(w.out);
}

// Negative speed means ebb; zero takes the flood direction.
double arrow_heading(double kn, double flood_deg, double ebb_deg) {
  double heading = std::fmod(kn < 0 ? ebb_deg : flood_deg, 360.0);
  // fmod keeps the sign of its first argument, so -10 stays -10 and is brought to 350 here, while
  // 370 has already become 10.
  if (heading < 0) heading += 360.0;
  return std::round(heading);
}

std::pair<std::string, std::size_t> currents_map_geojson(double west, double south, double east, double north,
                                                         double at) {
  std::string out = "{\"features\":[";
  std::size_t count = 0;
  if (const CurrentTable* table = current_table()) {
    std::size_t considered = 0;
    for (const CurrentStation& s : table->stations()) {
      // The cap bounds the work for a wide view. It counts stations inside the box, including
      // those that yield no feature, so the returned count can be lower than the number
      // considered.
      if (considered >= 700) break;
      if (!(south <= s.lat && s.lat <= north)) continue;
      // A box with west greater than east crosses the 180th meridian, so either side will do: with
      // west 170 and east -170, both 175 and -175 are inside.
      const bool in_lon = west <= east ? (west <= s.lon && s.lon <= east) : (s.lon >= west || s.lon <= east);
      if (!in_lon) continue;
      ++considered;
      if (auto f = current_station_feature(s, at)) {
        if (count) out += ',';
        out += *f;
        ++count;
      }
    }
  }
  out += "],\"type\":\"FeatureCollection\"}";
  return {std::move(out), count};
}

// ---- Handlers' steps ----

std::optional<TideAtJob> begin_tide_at(TidesState& s, const TideAtFields& f, std::vector<ExplainReading> readings,
                                       DepthUnit unit, double at) {
  if (!finite_point(f.lat, f.lon) || !finite_window(f.from, f.to)) return std::nullopt;
  TideAtJob job;
  // Taken only after the fields pass, so a rejected request does not cancel one still running.
  job.seq = ++s.tide_seq;
  job.fields = f;
  job.readings = std::move(readings);
  job.unit = unit;
  job.at = at;
  return job;
}

std::optional<TideAnswer> run_tide_at(const TideAtJob& job) {
  return compute_tide_answer(job.fields, job.readings, job.unit, job.fields.lat, job.fields.lon, job.at);
}

void finish_tide_at(TidesState& s, std::uint64_t seq, std::optional<TideAnswer> answer) {
  // A newer request, an explain or a clear has moved the number on, so this result is dropped. For
  // the current number an empty answer is stored too, which removes the previous tide.
  if (s.tide_seq != seq) return;
  if (answer) answer->seq = seq;
  s.tide = std::move(answer);
}

// Uses the same counter as begin_tide_at, so starting an explain makes tide results still being
// computed stale. The stored tide stays until a finish or a clear replaces it.
std::uint64_t begin_explain_tide(TidesState& s) { return ++s.tide_seq; }

void tide_clear(TidesState& s) {
  // Without this step a result still being computed would pass the check in finish_tide_at and
  // bring the tide back.
  ++s.tide_seq;
  s.tide.reset();
}

// Takes hours and returns seconds. Missing or non-finite values become 6 before and 12 after, then
// limits apply: 30 before becomes 24, or 86400 s. At least one hour after keeps the span from
// being empty.
std::pair<double, double> tide_chart_spans(std::optional<double> before_h, std::optional<double> after_h) {
  const double b = before_h && std::isfinite(*before_h) ? *before_h : 6.0;
  const double a = after_h && std::isfinite(*after_h) ? *after_h : 12.0;
  return {std::clamp(b, 0.0, 24.0) * 3600.0, std::clamp(a, 1.0, 72.0) * 3600.0};
}

std::optional<TideChartJob> begin_tide_chart(TidesState& s, const TideChartFields& f, double at) {
  if (!finite_point(f.lat, f.lon)) return std::nullopt;
  TideChartJob job;
  job.view = f.view;
  job.station = f.station;
  job.detail = f.detail;
  if (f.detail) std::tie(job.before_s, job.after_s) = tide_chart_spans(f.before_h, f.after_h);
  job.lat = f.lat;
  job.lon = f.lon;
  job.at = at;
  // Each view has its own sequence, so requests from one chart view do not displace those of
  // another.
  job.seq = s.chart_tide.ask(f.view);
  return job;
}

std::optional<ChartTide> run_tide_chart(const TideChartJob& job) {
  return compute_chart_tide(job.station, job.detail, job.before_s, job.after_s, job.lat, job.lon, job.at);
}

// A failed lookup clears the view, but only while the job is still the current one. The check is
// made here because clear takes no sequence number, and a late failure would otherwise wipe a
// newer answer.
void finish_tide_chart(TidesState& s, const TideChartJob& job, std::optional<ChartTide> answer) {
  if (answer)
    s.chart_tide.put(job.view, job.seq, std::move(*answer));
  else if (s.chart_tide.is_current(job.view, job.seq))
    s.chart_tide.clear(job.view);
}

void tide_chart_clear(TidesState& s, const std::string& view) { s.chart_tide.clear(view); }

namespace {
// Shared by both kinds of current request; the reach must be positive as well as finite.
bool current_fields_ok(const CurrentAtFields& f) {
  return finite_point(f.lat, f.lon) && std::isfinite(f.reach_m) && f.reach_m > 0 && finite_window(f.from, f.to);
}
}  // namespace

std::optional<CurrentJob> begin_current_at(TidesState& s, const CurrentAtFields& f, DepthUnit unit, double at) {
  if (!current_fields_ok(f)) return std::nullopt;
  CurrentJob job;
  job.seq = ++s.current_seq;
  job.fields = f;
  job.unit = unit;
  job.at = at;
  return job;
}

// Differs from begin_current_at in drawing its number from the per-view store, so the job must be
// ended with finish_current_view. Both kinds go through run_current.
std::optional<CurrentJob> begin_current_view(TidesState& s, const std::string& view, const CurrentAtFields& f,
                                             DepthUnit unit, double at) {
  if (!current_fields_ok(f)) return std::nullopt;
  CurrentJob job;
  job.view = view;
  job.seq = s.current_views.ask(view);
  job.fields = f;
  job.unit = unit;
  job.at = at;
  return job;
}

std::optional<CurrentAnswer> run_current(const CurrentJob& job) {
  const auto& f = job.fields;
  return compute_current_answer(f.reach_m, f.from, f.to, job.unit, f.lat, f.lon, job.at);
}

void finish_current_at(TidesState& s, const CurrentJob& job, std::optional<CurrentAnswer> answer) {
  if (s.current_seq != job.seq) return;
  if (answer) answer->seq = job.seq;
  s.current = std::move(answer);
}

void finish_current_view(TidesState& s, const CurrentJob& job, std::optional<CurrentAnswer> answer) {
  if (answer) {
    // Set before the answer is moved into the store, because current_answer_json writes it from
    // the answer itself.
    answer->seq = job.seq;
    s.current_views.put(job.view, job.seq, std::move(*answer));
  } else if (s.current_views.is_current(job.view, job.seq)) {
    s.current_views.clear(job.view);
  }
}

void current_clear(TidesState& s) {
  // As in tide_clear, this makes a running job's number stale so that it cannot refill what is
  // cleared here.
  ++s.current_seq;
  s.current.reset();
}

std::optional<CurrentsMapJob> begin_currents_map(TidesState& s, const CurrentsMapFields& f, double at) {
  // Longitudes up to 360 either way are accepted, wider than for a point request. West may exceed
  // east, which currents_map_geojson reads as a box across the 180th meridian.
  const bool ok = std::isfinite(f.west) && std::isfinite(f.east) && std::isfinite(f.south) && std::isfinite(f.north) &&
                  std::fabs(f.west) <= 360 && std::fabs(f.east) <= 360 && std::fabs(f.south) <= 90 &&
                  std::fabs(f.north) <= 90;
  if (!ok) return std::nullopt;
  CurrentsMapJob job;
  job.view = f.view;
  job.fields = f;
  job.at = at;
  job.seq = s.currents_map.ask(f.view);
  return job;
}

// Lets a caller drop a superseded job before paying for run_currents_map.
bool currents_map_still_wanted(const TidesState& s, const CurrentsMapJob& job) {
  return s.currents_map.is_current(job.view, job.seq);
}

CurrentArrows run_currents_map(const CurrentsMapJob& job) {
  const auto& f = job.fields;
  auto [text, count] = currents_map_geojson(f.west, f.south, f.east, f.north, job.at);
  return CurrentArrows{std::move(text), job.at, count};
}

void finish_currents_map(TidesState& s, const CurrentsMapJob& job, CurrentArrows arrows) {
  s.currents_map.put(job.view, job.seq, std::move(arrows));
}

void currents_map_clear(TidesState& s, const std::string& view) { s.currents_map.clear(view); }

// Covers the three stores kept per view; the single tide and current answers belong to no view and
// stay.
void remove_view(TidesState& s, const std::string& view) {
  s.chart_tide.remove(view);
  s.current_views.remove(view);
  s.currents_map.remove(view);
}

// Each section function returns finished JSON, so it goes in raw; passing it as a string would
// quote and escape it.
void write_tide_sections(JsonWriter& w, const TidesState& s) {
  w.key("tide").raw(tide_section_json(s));
  w.key("chart_tide").raw(chart_tide_section_json(s));
  w.key("current").raw(current_section_json(s));
  w.key("current_views").raw(current_views_section_json(s));
  w.key("current_arrows").raw(current_arrows_section_json(s));
}

std::string tide_section_json(const TidesState& s) { return s.tide ? tide_answer_json(*s.tide) : "null"; }

std::string current_section_json(const TidesState& s) { return s.current ? current_answer_json(*s.current) : "null"; }

namespace {
template <typename Answer, typename Fn>
std::string views_json(const ViewAnswers<Answer>& store, Fn write) {
  // Writes an object keyed by view name. The comma depends on a flag, not on position, because
  // views still waiting for an answer are skipped. The callback gets the whole entry, since the
  // arrows section also needs its sequence number.
  std::string out = "{";
  bool first = true;
  for (const auto& [view, entry] : store.entries()) {
    if (!entry.answer) continue;
    if (!first) out += ',';
    first = false;
    append_json_string(out, view);
    out += ':';
    out += write(entry);
  }
  out += '}';
  return out;
}
}  // namespace

std::string chart_tide_section_json(const TidesState& s) {
  return views_json(s.chart_tide, [](const auto& e) { return chart_tide_json(*e.answer); });
}

std::string current_views_section_json(const TidesState& s) {
  return views_json(s.current_views, [](const auto& e) { return current_answer_json(*e.answer); });
}

// Gives only the number, time and count per view, keeping the large GeoJSON text out of the state;
// current_arrows_json returns that text for one view.
std::string current_arrows_section_json(const TidesState& s) {
  return views_json(s.currents_map, [](const auto& e) {
    std::string o = "{\"seq\":" + std::to_string(e.seq) + ",\"at\":";
    append_json_number(o, e.answer->at);
    o += ",\"count\":" + std::to_string(e.answer->count) + "}";
    return o;
  });
}

std::string sky_section_json(TidesState& s, std::optional<std::pair<double, double>> position, double t) {
  return sky_json(sky_state(s.sky, position, t));
}

// An unknown view and one without an answer both give an empty string, which is distinct from a
// map with no arrows, whose text is a complete collection.
std::string current_arrows_json(const TidesState& s, const std::string& view) {
  const auto* e = s.currents_map.find(view);
  return e && e->answer ? e->answer->geojson : std::string();
}

}  // namespace navorin::tides
