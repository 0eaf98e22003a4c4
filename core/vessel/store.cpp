/*
 * Decides which incoming path values enter the store and derives a true heading, a smoothed speed
 * and a moving state from them. apply_path_values sends a Delta down one of two routes. The own
 * vessel's values pass through insert_path_value, where sources compete for each path; a target's
 * values are overwritten freely once the update's source has passed one store-wide check. Both
 * routes use room_for to cap text paths. The clock is not read here: callers pass now.
 */
#include "vessel/store.h"

#include <cmath>

namespace navorin::vessel {

namespace {

struct KnownRow {
  std::string_view text;
  int freshness_s;
};
// Indexed by the numeric value of Known, so the rows must keep the order of the enum. HeadingTrue
// is 4, for example, and finds its 3 s limit in the fifth row.
constexpr std::array<KnownRow, kKnownPaths> kKnown{{
    {"navigation.position", 5},
    {"navigation.courseOverGroundTrue", 5},
    {"navigation.courseOverGroundMagnetic", 5},
    {"navigation.speedOverGround", 5},
    {"navigation.headingTrue", 3},
    {"navigation.headingMagnetic", 3},
    {"navigation.magneticVariation", 5},
    {"navigation.magneticDeviation", 5},
    {"navigation.gnss.satellites", 10},
    {"navigation.gnss.horizontalDilution", 10},
    {"navigation.gnss.methodQuality", 10},
    {"navigation.gnss.antennaAltitude", 10},
    {"navigation.rateOfTurn", 10},
    {"navigation.state", 10},
    {"navigation.destination.commonName", 10},
    {"name", 10},
    {"communication.callsignVhf", 10},
    {"design.aisShipType", 10},
    {"design.length", 10},
    {"design.beam", 10},
    {"design.draft", 10},
    {"sensors.ais.class", 10},
    {"sensors.ais.fromBow", 10},
    {"sensors.ais.fromCenter", 10},
    {"atonType", 10},
    {"virtual", 10},
    {"offPosition", 10},
    {"communication.aisSafetyText", 10},
}};

using namespace std::chrono;

constexpr auto kTextPurgeAge = seconds(1200);
constexpr auto kTargetAge = seconds(1200);
constexpr auto kAisSourceHold = seconds(360);

// Strictly greater: a value exactly at its limit still counts as fresh.
bool older_than(MonoTime received, MonoTime now, nanoseconds limit) { return age_at(received, now) > limit; }

const double* number_in(const Value& v) { return std::get_if<double>(&v); }

// Moving threshold in knots, widened by a poor HDOP from a recent fix.
double moving_threshold(const VesselMap& own, MonoTime now) {
  // An HDOP of 3 raises the threshold to 0.75 knots; up to 2 it stays at the floor of 0.5.
  double t = 0.5;
  if (auto fix = fix_word(own); fix && fix->hdop && age_at(fix->time, now) <= seconds(10))
    t = std::fmax(0.5, 0.25 * *fix->hdop);
  return t;
}

// The steps depend on their order. The first stores this update's fix quality and variation, which
// the heading and the moving decision then read back from the store.
void apply_own_update(VesselStore& store, const Update& u, MonoTime now) {
  const std::uint8_t src = u.source_number, pref = u.preference;
  // Step one: everything but course and speed over ground.
  for (const auto& pv : u.values) {
    // These two wait for step three, which needs to know whether the store accepted them.
    if (pv.key == PathKey(Known::CogTrue) || pv.key == PathKey(Known::Sog)) continue;
    insert_path_value(store.own, pv.key, pv.value, now, src, pref);
  }

  // Step two: a true heading from the magnetic one.
  const PathValue* heading_true = nullptr;
  // The first of several values for a path is used here, although step one stores them in turn and
  // so keeps the last.
  const PathValue* heading_mag = nullptr;
  const PathValue* variation = nullptr;
  const PathValue* cog = nullptr;
  const PathValue* sog = nullptr;
  for (const auto& pv : u.values) {
    if (!pv.key.is_known()) continue;
    switch (pv.key.known()) {
      case Known::HeadingTrue: if (!heading_true) heading_true = &pv; break;
      case Known::HeadingMagnetic: if (!heading_mag) heading_mag = &pv; break;
      case Known::MagneticVariation: if (!variation) variation = &pv; break;
      case Known::CogTrue: if (!cog) cog = &pv; break;
      case Known::Sog: if (!sog) sog = &pv; break;
      default: break;
    }
  }
  if (!heading_true && heading_mag && number_in(heading_mag->value)) {
    // A variation in this update comes first; otherwise the stored one serves, whatever its age or
    // source.
    std::optional<double> var;
    if (variation && number_in(variation->value))
      var = *number_in(variation->value);
    else
      var = number_of(find_entry(store.own, Known::MagneticVariation));
    if (var) {
      // 350° plus 20° gives 370°, which fmod brings to 10°. fmod keeps the sign, so 5° minus 20°
      // stays at -15° until a full turn is added.
      double h = std::fmod(*number_in(heading_mag->value) + *var, kTwoPi);
      if (h < 0) h += kTwoPi;
      // The derived heading competes like a received one and can't displace a fresh value from a
      // preferred source.
      insert_path_value(store.own, Known::HeadingTrue, h, now, src, pref);
    }
  }

  // Step three: course and speed over ground, smoothing and the moving decision.
  const double* course = cog ? number_in(cog->value) : nullptr;
  const double* speed = sog ? number_in(sog->value) : nullptr;
  bool speed_stored = false;
  if (speed) {
    // A refused speed leaves the filter, the course run and the moving state untouched, so two
    // sources don't mix in one average.
    speed_stored = insert_path_value(store.own, Known::Sog, *speed, now, src, pref);
    if (speed_stored) {
      // With no recent sample from the same source and preference, smoothing restarts from zero
      // with an assumed step of one second.
      double dt = 1;
      if (store.speed_filter && store.speed_filter->source == src && store.speed_filter->preference == pref &&
          age_at(store.speed_filter->time, now) <= seconds(5)) {
        dt = duration<double>(age_at(store.speed_filter->time, now)).count();
      } else {
        store.smoothed_knots = 0;
      }
      // Exponential smoothing with a time constant of 2 s, independent of the report rate. From 0,
      // a speed of 5 knots with dt = 1 gives 5 × 0.393 = 1.97, and a second later 3.16.
      store.smoothed_knots += (*speed / kKnot - store.smoothed_knots) * (1 - std::exp(-dt / 2));
      store.speed_filter = SourceMark{now, src, pref};

      if (course) {
        if (!store.course_run_start) store.course_run_start = now;
      } else {
        store.course_run_start.reset();
      }

      // A weak fix or a course run shorter than 1.5 s forces the boat to count as still, however
      // high the speed.
      if (weak_fix(store.own, now) || !store.course_run_start ||
          age_at(*store.course_run_start, now) < milliseconds(1500)) {
        store.moving = false;
      } else {
        const double t = moving_threshold(store.own, now);
        // The lower limit for staying in motion prevents flicker: at t = 0.5 the boat starts
        // moving at 0.5 knots and stops below 0.35.
        store.moving = store.moving ? store.smoothed_knots >= 0.7 * t : store.smoothed_knots >= t;
      }
    }
  }
  if (course) {
    // The course is stored even without a speed. To become the last good course it also needs the
    // moving state just decided and an unsmoothed speed at or above the threshold.
    const bool stored = insert_path_value(store.own, Known::CogTrue, *course, now, src, pref);
    if (speed && speed_stored && stored && store.moving && *speed / kKnot >= moving_threshold(store.own, now))
      store.last_good_course = GoodCourse{now, *course, src, pref};
  }
}

// Room for a key the map doesn't hold yet: a text key beyond the cap first purges text keys
// older than 1200 s, and is refused when the map is still full.
bool room_for(VesselMap& map, const PathKey& key, MonoTime now) {
  // Known keys are limited by the enum, so they need no cap and are not purged below.
  if (key.is_known()) return true;
  // Text keys sort after the known ones, so they are the tail of the map.
  auto count_text = [&] {
    std::size_t n = 0;
    for (auto i = map.rbegin(); i != map.rend() && !i->first.is_known(); ++i) ++n;
    return n;
  };
  if (count_text() < kMaxTextPaths) return true;
  for (auto i = map.begin(); i != map.end();) {
    if (!i->first.is_known() && older_than(i->second.received, now, kTextPurgeAge))
      i = map.erase(i);
    else
      ++i;
  }
  return count_text() < kMaxTextPaths;
}

// One source at a time feeds all targets. Another takes over if it has a lower preference number,
// or once the current one has had nothing accepted for more than 360 s. Refused updates don't
// renew the mark.
void apply_target_updates(VesselStore& store, std::uint32_t mmsi, const std::vector<Update>& updates, MonoTime now) {
  for (const auto& u : updates) {
    auto& cur = store.ais_source;
    const bool accept = !cur || cur->source == u.source_number || cur->preference > u.preference ||
                        older_than(cur->time, now, kAisSourceHold);
    if (!accept) continue;
    cur = SourceMark{now, u.source_number, u.preference};
    // An update without values still creates the target and counts as hearing it.
    auto [it, created] = store.targets.try_emplace(mmsi);
    Target& t = it->second;
    // A target's text paths are capped as the own vessel's are: a sender of ever-new paths
    // would otherwise grow the store without bound.
    bool settled = false;
    for (const auto& pv : u.values) {
      if (auto it2 = t.values.find(pv.key); it2 != t.values.end()) {
        // The safety text's time counts too (its age is shown).
        if (!is_motion_path(pv.key) && (!(it2->second.value == pv.value) || pv.key == PathKey(Known::SafetyText)))
          settled = true;
        // Written even when the value is unchanged, so that its arrival time stays current.
        it2->second = PathEntry{pv.value, now, u.source_number, u.preference};
      } else if (room_for(t.values, pv.key, now)) {
        t.values.emplace(pv.key, PathEntry{pv.value, now, u.source_number, u.preference});
        settled = true;
      }
    }
    t.heard = now;
    t.source = u.source_number;
    // One counter serves the whole store, so no two targets share a version, even after one is
    // erased and created again.
    t.version = ++store.target_changes;
    if (settled || created) t.settled = t.version;
  }
  // Walking every target at every message would make each message cost as much as the fleet;
  // once a second is soon enough to let go of targets unheard for twenty minutes.
  if (!store.targets_swept || now < *store.targets_swept || now - *store.targets_swept >= seconds(1)) {
    // A now earlier than the last sweep also leads here, so a mark ahead of the clock can't put
    // off sweeping.
    store.targets_swept = now;
    for (auto it = store.targets.begin(); it != store.targets.end();) {
      if (older_than(it->second.heard, now, kTargetAge))
        it = store.targets.erase(it);
      else
        ++it;
    }
  }
  // Among equal times the strict comparison keeps the first found, which is the lowest MMSI. The
  // target just added can itself be the one removed.
  while (store.targets.size() > kMaxTargets) {
    auto oldest = store.targets.begin();
    for (auto it = store.targets.begin(); it != store.targets.end(); ++it)
      if (it->second.heard < oldest->second.heard) oldest = it;
    store.targets.erase(oldest);
  }
}

}  // namespace

std::string_view known_path_text(Known k) { return kKnown[static_cast<std::size_t>(k)].text; }
int known_freshness_s(Known k) { return kKnown[static_cast<std::size_t>(k)].freshness_s; }

// The match is exact, including case. Since known paths become known keys here, one path can't sit
// in a map under both forms.
PathKey PathKey::from_text(std::string_view text) {
  for (std::size_t i = 0; i < kKnown.size(); ++i)
    if (kKnown[i].text == text) return PathKey(static_cast<Known>(i));
  PathKey k;
  k.text_ = std::string(text);
  return k;
}

// A receive time later than now gives age zero, so such a value counts as fresh.
nanoseconds age_at(MonoTime received, MonoTime now) {
  return now > received ? duration_cast<nanoseconds>(now - received) : nanoseconds(0);
}

bool is_stale(const PathKey& key, const PathEntry& e, MonoTime now) {
  return older_than(e.received, now, seconds(key.freshness_s()));
}

// A held value gives way to its own source, to a lower preference number, or to anyone once stale.
// False means the value was not stored, either because the held one stands or because the map is
// full of text paths.
bool insert_path_value(VesselMap& map, const PathKey& key, Value value, MonoTime now, std::uint8_t source,
                       std::uint8_t preference) {
  auto it = map.find(key);
  // room_for may erase entries, but the end iterator held here stays valid in a std::map.
  if (it == map.end() && !room_for(map, key, now)) return false;
  if (it != map.end()) {
    const PathEntry& old = it->second;
    const bool replace = old.source == source || old.preference > preference || is_stale(key, old, now);
    if (!replace) return false;
    it->second = PathEntry{std::move(value), now, source, preference};
    return true;
  }
  map.emplace(key, PathEntry{std::move(value), now, source, preference});
  return true;
}

void apply_path_values(VesselStore& store, const Delta& delta, MonoTime now) {
  // Taken whatever the context, and kept when a later Delta names no MMSI.
  if (delta.own_mmsi) store.own_mmsi = delta.own_mmsi;
  if (std::holds_alternative<OwnVessel>(delta.context)) {
    for (const auto& u : delta.updates) apply_own_update(store, u, now);
  } else if (auto* mmsi = std::get_if<std::uint32_t>(&delta.context)) {
    apply_target_updates(store, *mmsi, delta.updates, now);
  }
}

// The pointer refers into the map and holds until that entry is erased.
const PathEntry* find_entry(const VesselMap& map, const PathKey& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

std::optional<double> number_of(const PathEntry* e) {
  if (!e) return std::nullopt;
  if (auto* d = std::get_if<double>(&e->value)) return *d;
  return std::nullopt;
}

std::optional<std::string> text_of(const VesselMap& map, const PathKey& key) {
  const PathEntry* e = find_entry(map, key);
  if (!e) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&e->value)) return *s;
  return std::nullopt;
}

// Without a method quality in text form there is no summary at all; an unfamiliar text gives
// "unknown".
std::optional<FixSummary> fix_word(const VesselMap& own) {
  const PathEntry* m = find_entry(own, Known::MethodQuality);
  if (!m) return std::nullopt;
  auto* method = std::get_if<std::string>(&m->value);
  if (!method) return std::nullopt;
  static const std::array<std::pair<std::string_view, std::string_view>, 9> words{{
      {"no GPS", "invalid"},
      {"GNSS Fix", "gps"},
      {"DGNSS fix", "dgps"},
      {"Precise GNSS", "pps"},
      {"RTK fixed integer", "rtk_fixed"},
      {"RTK float", "rtk_float"},
      {"Estimated (DR) mode", "estimated"},
      {"Manual input", "manual"},
      {"Simulator mode", "simulation"},
  }};
  FixSummary f;
  f.quality = "unknown";
  for (auto& [t, w] : words)
    if (*method == t) f.quality = std::string(w);
  f.time = m->received;
  f.source = m->source;
  f.preference = m->preference;
  // Values stored by one call share the same now, so equal times and sources tie them to one
  // report. A satellite count that arrives a second later is left out.
  auto same = [&](const PathEntry* e) {
    return e && e->source == m->source && e->preference == m->preference && e->received == m->received;
  };
  const PathEntry* sats = find_entry(own, Known::Satellites);
  // The range and whole-number tests come before the cast, so 7.5 or 300 is omitted instead of
  // being cut to fit eight bits.
  if (same(sats))
    if (auto n = number_of(sats); n && *n >= 0 && *n <= 255 && std::floor(*n) == *n)
      f.satellites = static_cast<std::uint8_t>(*n);
  const PathEntry* hdop = find_entry(own, Known::HorizontalDilution);
  if (same(hdop)) f.hdop = number_of(hdop);
  return f;
}

bool weak_fix(const VesselMap& own, MonoTime now) {
  auto f = fix_word(own);
  // False means "not known to be weak": it also covers a missing fix and one older than 10 s.
  if (!f || age_at(f->time, now) > std::chrono::seconds(10)) return false;
  // Four satellites are weak and five are not; an HDOP of exactly 4.0 passes. A missing figure
  // doesn't count against the fix.
  return (f->satellites && *f->satellites < 5) || (f->hdop && *f->hdop > 4.0);
}

}  // namespace navorin::vessel
