/*
 * Turns the vessel store into the own-ship view, the dashboard values and the views of other
 * ships, judging age against the now the caller passes. The store is read in radians and metres
 * per second, and the views carry degrees and knots. Boat values and ship views both start from
 * build_vessel_view, so they share its decisions on movement and freshness. A ship is built in two
 * stages: a ShipBase from the target's values, which ShipViewMemory can keep between calls, then
 * ship_at for what depends on time and the boat. route_approach works on a finished ship view and
 * replaces its closest approach.
 */
#include "vessel/views.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vessel/catalogue.h"

namespace navorin::vessel {

namespace {

using namespace std::chrono;
using views::LatLon;
using views::TimedValue;

std::int64_t age_ms(MonoTime received, MonoTime now) {
  return duration_cast<milliseconds>(age_at(received, now)).count();
}
std::int64_t age_whole_s(MonoTime received, MonoTime now) {
  return duration_cast<seconds>(age_at(received, now)).count();
}
// The limit is inclusive and compared at full clock resolution: with a limit of 5, exactly 5 s is
// fresh and 5.001 s is not.
bool within(MonoTime received, MonoTime now, int limit_s) { return age_at(received, now) <= seconds(limit_s); }

// Gives nothing when the entry holds no number. An old number is still returned, only marked
// stale, so callers must look at the flag. never_stale is for values that stay usable however old
// they are.
std::optional<TimedValue> reading(const PathEntry* e, double scale, int limit_s, MonoTime now, bool never_stale = false) {
  auto v = number_of(e);
  if (!v) return std::nullopt;
  return TimedValue{*v * scale, age_ms(e->received, now), never_stale ? false : !within(e->received, now, limit_s),
                    e->source};
}

// The store's moving flag alone is not enough: without a speed received in the last 5 s the boat
// counts as not moving, so a silent speed source cannot leave it under way.
bool moving_test(const VesselStore& s, MonoTime now) {
  const PathEntry* sog = find_entry(s.own, Known::Sog);
  return s.moving && number_of(sog) && within(sog->received, now, 5);
}

LatLon latlon(LatLonDeg p) { return {p.lat, p.lon}; }

// Reads the numeric "id" of a JSON object, dropping any fraction: 36.9 gives 36. The finite and 0
// to 255 checks come before the cast, because converting an out-of-range double to an integer is
// undefined.
std::optional<std::int64_t> id_member(const PathEntry* e) {
  if (!e) return std::nullopt;
  auto* j = std::get_if<nlohmann::json>(&e->value);
  if (!j || !j->is_object()) return std::nullopt;
  auto it = j->find("id");
  if (it == j->end() || !it->is_number()) return std::nullopt;
  const double d = it->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  const double whole = std::trunc(d);
  if (whole < 0 || whole > 255) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

std::optional<double> json_member(const PathEntry* e, const char* name) {
  if (!e) return std::nullopt;
  auto* j = std::get_if<nlohmann::json>(&e->value);
  if (!j || !j->is_object()) return std::nullopt;
  auto it = j->find(name);
  if (it == j->end() || !it->is_number()) return std::nullopt;
  const double d = it->get<double>();
  return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

bool json_flag(const PathEntry* e) {
  if (!e) return false;
  auto* j = std::get_if<nlohmann::json>(&e->value);
  return j && j->is_boolean() && j->get<bool>();
}

// The ranges take whole decades and the switch the single codes between them. Codes in neither,
// such as 38 or 90, give nothing, and the ship is then shown without a kind.
std::optional<std::string> ship_kind_word(std::int64_t t) {
  if (t >= 20 && t <= 29) return "Wing-in-ground craft";
  if (t >= 40 && t <= 49) return "High-speed craft";
  if (t >= 60 && t <= 69) return "Passenger ship";
  if (t >= 70 && t <= 79) return "Cargo ship";
  if (t >= 80 && t <= 89) return "Tanker";
  switch (t) {
    case 30: return "Fishing boat";
    case 31: case 32: return "Towing";
    case 33: return "Dredger";
    case 34: return "Diving boat";
    case 35: return "Military ship";
    case 36: return "Sailboat";
    case 37: return "Pleasure boat";
    case 50: return "Pilot boat";
    case 51: return "Search and rescue";
    case 52: return "Tug";
    case 53: return "Port tender";
    case 54: return "Anti-pollution vessel";
    case 55: return "Law enforcement";
    case 58: return "Medical transport";
    default: return std::nullopt;
  }
}

std::string aton_kind_word(std::int64_t t) {
  static constexpr std::string_view words[] = {
      "Aid to navigation", "Reference point", "Radar beacon (racon)", "Offshore structure", "Aid to navigation",
      "Light", "Light", "Leading light (front)", "Leading light (rear)", "North cardinal mark",
      "East cardinal mark", "South cardinal mark", "West cardinal mark", "Port hand mark", "Starboard hand mark",
      "Preferred channel, port", "Preferred channel, starboard", "Isolated danger mark", "Safe water mark",
      "Special mark", "North cardinal mark", "East cardinal mark", "South cardinal mark", "West cardinal mark",
      "Port hand mark", "Starboard hand mark", "Preferred channel, port", "Preferred channel, starboard",
      "Isolated danger mark", "Safe water mark", "Special mark", "Light vessel or rig",
  };
  // The table has 32 entries, one per code from 0 to 31, and this check is what keeps the index
  // inside it.
  if (t < 0 || t > 31) return "Aid to navigation";
  return std::string(words[t]);
}

std::optional<std::string> doing_word(const std::string& state) {
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"motoring", "Under way"},
      {"anchored", "At anchor"},
      {"moored", "Moored"},
      {"sailing", "Sailing"},
      {"fishing", "Fishing"},
      {"aground", "Aground"},
      {"not under command", "Not under command"},
      {"constrained by draft", "Limited by its draft"},
      {"restricted manouverability", "Limited in how it can maneuver"},
      {"ais-sart", "Emergency beacon (AIS-SART)"},
  };
  // The match is exact, in spelling and letter case, so the keys must stay as the sources send
  // them. An unlisted state such as "default" gives no text.
  for (auto& [s, d] : words)
    if (state == s) return std::string(d);
  return std::nullopt;
}

// The target's own velocity: at rest when still, along its course when it reports one.
std::optional<Velocity> target_velocity(const ShipView& v) {
  // Tested before lost, so a still ship keeps a zero velocity however old its report is, while a
  // lost ship that was moving has no known velocity.
  if (v.still) return Velocity{0, 0};
  if (v.cog_deg && v.sog_knots && !v.lost) {
    // Course is clockwise from north, so sine gives east and cosine north: 10 knots on 90 degrees
    // is about 5.14 m/s east and 0 north.
    const double sp = *v.sog_knots * kKnot, c = *v.cog_deg * kDegToRad;
    return Velocity{sp * std::sin(c), sp * std::cos(c)};
  }
  return std::nullopt;
}

// Moves the reported position along the velocity for the age of the report, so that it stands for
// now. The distance goes in as nautical miles: 5.14 m/s for 60 s is 309 m, or about 0.17. At rest
// or at age zero the position is returned unchanged.
LatLonDeg carried_forward(const ShipView& v, const Velocity& vel) {
  const double sp = std::hypot(vel.east, vel.north);
  if (sp * static_cast<double>(v.age_s) > 0)
    return great_circle_destination(v.position.lat, v.position.lon, std::atan2(vel.east, vel.north) * kRadToDeg,
                                    sp * static_cast<double>(v.age_s) / 1852);
  return {v.position.lat, v.position.lon};
}

// Changes a to z only and leaves other bytes alone, so the result does not depend on the locale.
std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

VesselView build_vessel_view(const VesselStore& s, MonoTime now) {
  VesselView v;
  const bool moving = moving_test(s, now);
  if (const PathEntry* p = find_entry(s.own, Known::Position))
    if (auto* pos = std::get_if<Position>(&p->value))
      v.position = views::TimedPosition{{pos->latitude, pos->longitude}, age_ms(p->received, now),
                                          !within(p->received, now, 5), p->source};
  // A boat at rest gets no course at all, since a course derived from a barely changing position
  // swings at random.
  if (moving) v.cog_true_deg = reading(find_entry(s.own, Known::CogTrue), kRadToDeg, 5, now);
  const PathEntry* sog = find_entry(s.own, Known::Sog);
  // The reading supplies only age, staleness and source here. Its value, still in metres per
  // second, is replaced on both branches: by knots when moving, by exactly 0 when not.
  if (auto r = reading(sog, 1, 5, now)) {
    if (moving)
      r->value = s.speed_filter ? s.smoothed_knots : *number_of(sog) / kKnot;
    else
      r->value = 0;
    v.sog_knots = r;
  }
  v.heading_true_deg = reading(find_entry(s.own, Known::HeadingTrue), kRadToDeg, 3, now);
  v.variation_deg = reading(find_entry(s.own, Known::MagneticVariation), kRadToDeg, 5, now, true);
  if (auto f = fix_word(s.own)) {
    views::TimedFix tf;
    if (f->satellites) tf.value.satellites = *f->satellites;
    if (f->hdop && std::isfinite(*f->hdop)) tf.value.hdop = f->hdop;
    tf.value.quality = f->quality;
    tf.age_ms = age_ms(f->time, now);
    tf.stale = !within(f->time, now, 10);
    tf.source = f->source;
    v.fix = tf;
  }
  const PathEntry* heading = find_entry(s.own, Known::HeadingTrue);
  const PathEntry* cog = find_entry(s.own, Known::CogTrue);
  // First match wins: a heading up to 3 s old, then the course while moving, then the last good
  // course. Only that last fallback sets the final flag. With none of them the orientation stays
  // empty.
  if (number_of(heading) && within(heading->received, now, 3))
    v.orientation = views::Orientation{*number_of(heading) * kRadToDeg, "heading", false};
  else if (moving && number_of(cog) && within(cog->received, now, 5))
    v.orientation = views::Orientation{*number_of(cog) * kRadToDeg, "cog", false};
  else if (s.last_good_course)
    v.orientation = views::Orientation{s.last_good_course->cog * kRadToDeg, "last_cog", true};
  v.moving = moving;
  v.weak_fix = weak_fix(s.own, now);
  // All three must be fresh, because each is dereferenced below. The vector end is six minutes of
  // travel, speed times 6/60 of an hour: at 6 knots, 0.6 nautical miles.
  if (v.position_fresh() && v.cog_fresh() && v.sog_fresh()) {
    const auto& p = v.position->value;
    v.cog_vector_end = latlon(great_circle_destination(p.lat, p.lon, v.cog_true_deg->value, v.sog_knots->value * 6 / 60));
    v.cog_line_end = latlon(rhumb_destination(p.lat, p.lon, v.cog_true_deg->value, 3000));
  }
  return v;
}

BoatValue make_boat_value(std::string_view path, bool present, double number) {
  BoatValue b;
  b.path = std::string(path);
  auto [name, kind] = instrument_name(path, false);
  b.name = std::move(name);
  b.kind = std::string(value_kind_word(kind));
  b.short_name = instrument_short(path);
  if (auto a = instrument_about(path)) b.about = std::string(*a);
  // An absent or non-finite number becomes JSON null, so the entry keeps its place in the list
  // with its name and kind.
  b.value = present && std::isfinite(number) ? nlohmann::json(number) : nlohmann::json(nullptr);
  return b;
}

void sort_boat_values(std::vector<BoatValue>& list) {
  // Ordered by path rank, then by name; the stable sort leaves entries equal in both in their
  // incoming order.
  std::stable_sort(list.begin(), list.end(), [](const BoatValue& a, const BoatValue& b) {
    const int ra = path_rank(a.path), rb = path_rank(b.path);
    if (ra != rb) return ra < rb;
    return a.name < b.name;
  });
}

std::vector<BoatValue> build_boat_values(const VesselStore& s, MonoTime now) {
  const VesselView view = build_vessel_view(s, now);
  std::vector<BoatValue> out;
  out.reserve(s.own.size());
  for (const auto& [key, e] : s.own) {
    nlohmann::json value;
    bool is_text = false;
    // Course and speed come from the view, not the raw entry, so the dashboards agree with the
    // own-ship view: speed is 0 at rest and the course is left out. They are converted back to
    // radians and metres per second, the units of the other stored numbers.
    if (key == PathKey(Known::CogTrue)) {
      if (!view.cog_true_deg) continue;
      value = view.cog_true_deg->value * kDegToRad;
    } else if (key == PathKey(Known::Sog)) {
      if (!view.sog_knots) continue;
      value = view.sog_knots->value * kKnot;
    } else if (auto* d = std::get_if<double>(&e.value)) {
      if (!std::isfinite(*d)) continue;
      value = *d;
    } else if (auto* t = std::get_if<std::string>(&e.value)) {
      value = *t;
      is_text = true;
    } else {
      // Positions and JSON values have no single number or text to show, so they are skipped.
      continue;
    }
    BoatValue b;
    b.path = std::string(key.text());
    auto [name, kind] = instrument_name(b.path, is_text);
    b.name = std::move(name);
    b.kind = std::string(value_kind_word(kind));
    b.short_name = instrument_short(b.path);
    if (auto a = instrument_about(b.path)) b.about = std::string(*a);
    b.value = std::move(value);
    b.stale = is_stale(key, e, now);
    out.push_back(std::move(b));
  }
  sort_boat_values(out);
  return out;
}

void track_value_ranges(ValueRanges& ranges, std::vector<BoatValue>& list) {
  for (auto& b : list) {
    // A lowest and highest bearing mean nothing across north, where 359 and 1 are neighbours, and
    // text has no order of size.
    if (b.kind == "bearing" || b.kind == "text") continue;
    auto it = ranges.find(b.path);
    const bool usable = b.value.is_number() && !b.stale && std::isfinite(b.value.get<double>());
    // Only a fresh finite number widens the range: 5, then 3, then 8 gives low 3 and high 8. A
    // stale value still gets the range recorded earlier, and a path with no range yet gets neither
    // bound.
    if (usable) {
      const double v = b.value.get<double>();
      if (it == ranges.end())
        it = ranges.emplace(b.path, std::pair{v, v}).first;
      else
        it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
    }
    if (it != ranges.end()) {
      b.low = it->second.first;
      b.high = it->second.second;
    }
  }
}

void push_course_values(std::vector<BoatValue>& list, std::vector<BoatValue> course_values) {
  // Erasing must come before appending, as the new values may use these same prefixes. It happens
  // even when course_values is empty, so the instruments' next-point values are then simply gone.
  std::erase_if(list, [](const BoatValue& b) {
    return b.path.starts_with("navigation.courseGreatCircle.nextPoint.") ||
           b.path.starts_with("navigation.courseRhumbline.nextPoint.");
  });
  for (auto& b : course_values) list.push_back(std::move(b));
  sort_boat_values(list);
}

namespace {

// What a ship's view takes from the target's values alone (not from the time or the boat).
struct ShipBase {
  // Kept free of anything that depends on time or the boat; ship_at writes those into the caller's
  // copy, so a kept base can serve later calls.
  ShipView view;
  MonoTime position_received{};
  std::optional<MonoTime> safety_received;
  std::optional<views::LatLon> vector_end;  // shown unless the ship is lost
};

// The ship's view from its values; none without a position.
bool ship_from_values(const Target& t, std::uint32_t mmsi, ShipBase& b) {
  // Known keys sort first: one walk indexes them all.
  std::array<const PathEntry*, kKnownPaths> known{};
  for (const auto& [key, entry] : t.values) {
    if (!key.is_known()) break;
    known[static_cast<std::size_t>(key.known())] = &entry;
  }
  auto get = [&](Known k) { return known[static_cast<std::size_t>(k)]; };
  const PathEntry* pe = get(Known::Position);
  if (!pe) return false;
  auto* pos = std::get_if<Position>(&pe->value);
  if (!pos) return false;
  auto with_position = [&](Known k) -> std::optional<double> {
    const PathEntry* e = get(k);
    // Course, speed and heading count only if received at the same instant as the position, which
    // ties them to one report. A speed from an earlier report is ignored, and the ship is then
    // taken as still.
    if (!e || e->received != pe->received) return std::nullopt;
    return number_of(e);
  };
  auto number = [&](Known k) { return number_of(get(k)); };
  auto text = [&](Known k) -> std::optional<std::string> {
    const PathEntry* e = get(k);
    if (auto* str = e ? std::get_if<std::string>(&e->value) : nullptr) return *str;
    return std::nullopt;
  };

  ShipView& v = b.view;
  // The base may be reused from another target or an earlier build, so every member is reset
  // before the optional ones are filled.
  v = ShipView();
  v.mmsi = mmsi;
  v.name = text(Known::Name);
  v.call_sign = text(Known::Callsign);
  v.ship_class = text(Known::AisClass);
  v.ship_type = id_member(get(Known::AisShipType));
  v.position = {pos->latitude, pos->longitude};
  if (auto c = with_position(Known::CogTrue)) v.cog_deg = *c * kRadToDeg;
  if (auto sp = with_position(Known::Sog)) v.sog_knots = *sp / kKnot;
  if (auto h = with_position(Known::HeadingTrue)) v.heading_deg = *h * kRadToDeg;
  v.state = text(Known::State);
  // Moored or anchored wins over any reported speed, and an unknown speed counts as still. Exactly
  // 0.5 knots counts as moving.
  v.still = (v.state && (*v.state == "moored" || *v.state == "anchored")) || !v.sog_knots || *v.sog_knots < 0.5;
  v.length_m = json_member(get(Known::Length), "overall");
  v.beam_m = number(Known::Beam);
  v.from_bow_m = number(Known::FromBow);
  v.from_center_m = number(Known::FromCenter);
  v.draft_m = json_member(get(Known::Draft), "current");
  v.destination = text(Known::Destination);
  v.source = pe->source;
  v.aton = id_member(get(Known::AtonType));
  v.virtual_aid = json_flag(get(Known::Virtual));
  v.off_position = json_flag(get(Known::OffPosition));
  b.position_received = pe->received;
  b.vector_end.reset();
  if (v.cog_deg && v.sog_knots && !v.still)
    b.vector_end = latlon(great_circle_destination(pos->latitude, pos->longitude, *v.cog_deg, *v.sog_knots * 6 / 60));
  b.safety_received.reset();
  if (const PathEntry* st = get(Known::SafetyText))
    if (auto* text = std::get_if<std::string>(&st->value)) {
      v.safety_text = *text;
      b.safety_received = st->received;
    }
  // The first three digits of a nine-digit MMSI: 970123456 gives 970. An aid's type takes
  // precedence over these prefixes, and the ship type is used last.
  const std::uint32_t prefix = mmsi / 1000000;
  if (v.aton)
    v.kind = aton_kind_word(*v.aton);
  else if (prefix == 970)
    v.kind = "Rescue beacon (AIS-SART)";
  else if (prefix == 972)
    v.kind = "Man overboard beacon";
  else if (prefix == 974)
    v.kind = "Distress beacon (EPIRB)";
  else if (v.ship_type)
    v.kind = ship_kind_word(*v.ship_type);
  return true;
}

// The motion of a ship whose other values stand: its view from ship_from_values with the
// members that depend on the position, course, speed and heading made afresh. False
// without a position.
bool motion_from_values(const Target& t, ShipBase& b) {
  const PathEntry* pe = find_entry(t.values, Known::Position);
  if (!pe) return false;
  auto* pos = std::get_if<Position>(&pe->value);
  if (!pos) return false;
  auto with_position = [&](Known k) -> std::optional<double> {
    const PathEntry* e = find_entry(t.values, k);
    if (!e || e->received != pe->received) return std::nullopt;
    return number_of(e);
  };
  ShipView& v = b.view;
  v.position = {pos->latitude, pos->longitude};
  v.cog_deg.reset();
  v.sog_knots.reset();
  v.heading_deg.reset();
  if (auto c = with_position(Known::CogTrue)) v.cog_deg = *c * kRadToDeg;
  if (auto sp = with_position(Known::Sog)) v.sog_knots = *sp / kKnot;
  if (auto h = with_position(Known::HeadingTrue)) v.heading_deg = *h * kRadToDeg;
  v.still = (v.state && (*v.state == "moored" || *v.state == "anchored")) || !v.sog_knots || *v.sog_knots < 0.5;
  v.source = pe->source;
  b.position_received = pe->received;
  b.vector_end.reset();
  if (v.cog_deg && v.sog_knots && !v.still)
    b.vector_end = latlon(great_circle_destination(pos->latitude, pos->longitude, *v.cog_deg, *v.sog_knots * 6 / 60));
  return true;
}

// What the time and the boat add: ages, lost, the vector, a beacon's test, what the ship is
// doing, and range, bearing and closest approach from the boat (when its position is fresh).
void ship_at(const ShipBase& b, ShipView& v, MonoTime now, const VesselView& own, Velocity own_v) {
  v.age_s = age_whole_s(b.position_received, now);
  const auto age = age_at(b.position_received, now);
  // A ship faster than 2 knots is lost after 90 s; a slower one, or one of unknown speed, after
  // 420 s. The exact age is used, so at 90.5 s a fast ship is lost although age_s reads 90.
  v.lost = (v.sog_knots && *v.sog_knots > 2) ? age > seconds(90) : age > seconds(420);
  if (!v.lost) v.vector_end = b.vector_end;
  if (b.safety_received) v.safety_age_s = age_whole_s(*b.safety_received, now);

  const std::uint32_t prefix = v.mmsi / 1000000;
  const bool beacon_mmsi = prefix == 970 || prefix == 972 || prefix == 974;
  if (beacon_mmsi) {
    std::optional<std::string> recent;
    // The age can be read without a check because ship_from_values sets the safety text and its
    // time together. Text older than ten minutes no longer counts as evidence.
    if (v.safety_text && *v.safety_age_s <= 600) recent = ascii_upper(*v.safety_text);
    auto has = [&](const char* w) { return recent && recent->find(w) != std::string::npos; };
    // The "ais-sart" state is never a test. "default" is a test unless recent text says ACTIVE.
    // Otherwise the text must say TEST and not ACTIVE.
    if (v.state && *v.state == "ais-sart")
      v.beacon_test = false;
    else if (v.state && *v.state == "default")
      v.beacon_test = !has("ACTIVE");
    else
      v.beacon_test = has("TEST") && !has("ACTIVE");
    v.beacon = prefix == 970 ? "sart" : prefix == 972 ? "mob" : "epirb";
  }
  // The order sets the priority: beacon, off position, virtual aid, plain aid, and the navigation
  // state last.
  if (v.beacon_test)
    v.doing = "Being tested, not a distress";
  else if (beacon_mmsi)
    v.doing = "Active";
  else if (v.off_position)
    v.doing = "Not where it should be: it may have drifted";
  else if (v.virtual_aid)
    v.doing = "Virtual: shown by radio only, nothing is there";
  else if (v.aton)
    v.doing = "Sends its position by AIS";
  else if (v.state)
    v.doing = doing_word(*v.state);

  if (own.position_fresh()) {
    // The target is carried forward to now, so both positions belong to the same moment: at 10
    // knots a report 30 s old is already about 154 m behind. Without a velocity the reported
    // position is used as it is.
    auto tv = target_velocity(v);
    LatLonDeg at = tv ? carried_forward(v, *tv) : LatLonDeg{v.position.lat, v.position.lon};
    auto rb = range_bearing_cpa(own.position->value.lat, own.position->value.lon, own_v.east, own_v.north, at.lat,
                                at.lon, tv);
    v.distance_m = rb.distance_m;
    v.bearing_deg = rb.bearing_deg;
    v.cpa_m = rb.cpa_m;
    v.tcpa_s = rb.tcpa_s;
  }
}

}  // namespace

struct ShipViewMemory::Kept {
  std::uint64_t version = 0;  // of the kept base; 0: none kept
  std::uint64_t settled = 0;  // the target's settled version when the base was built whole
  // The last pass that reached this target; an older number marks the entry as one that can be
  // dropped.
  std::uint64_t pass = 0;
  ShipBase base;
};

// Defined here because destroying a unique_ptr to Kept needs the complete type, which the header
// only declares.
ShipViewMemory::ShipViewMemory() = default;
ShipViewMemory::~ShipViewMemory() = default;
ShipViewMemory::ShipViewMemory(const ShipViewMemory&) {}
// Declaring the copy operations suppresses the implicit moves, so moving from a memory also ends
// up here or in the copy constructor and gives an empty one.
ShipViewMemory& ShipViewMemory::operator=(const ShipViewMemory&) {
  kept_.clear();
  return *this;
}

std::vector<ShipView> build_ship_views(const VesselStore& s, MonoTime now, ShipViewMemory* memory) {
  std::vector<ShipView> out;
  if (!s.ais_source) return out;
  const VesselView own = build_vessel_view(s, now);
  Velocity own_v;
  if (own.cog_fresh() && own.sog_fresh() && own.moving) {
    const double sp = own.sog_knots->value * kKnot, c = own.cog_true_deg->value * kDegToRad;
    own_v = {sp * std::sin(c), sp * std::cos(c)};
  }
  const std::uint64_t pass = memory ? ++memory->passes_ : 0;
  ShipBase scratch;
  out.reserve(s.targets.size());
  for (const auto& [mmsi, t] : s.targets) {
    // Only targets last attributed to the chosen AIS source are shown; with no source chosen the
    // list is empty.
    if (t.source != s.ais_source->source) continue;
    if (s.own_mmsi && *s.own_mmsi == mmsi) continue;  // our own transponder heard back
    if (age_at(t.heard, now) > seconds(1200)) continue;
    if (memory && t.version != 0) {
      // The part from the values is kept while the target's values stay the same. A target
      // that only moved (most reports) has its motion made afresh; else it is built whole.
      auto& kept = memory->kept_[mmsi];
      if (!kept) kept = std::make_unique<ShipViewMemory::Kept>();
      kept->pass = pass;
      if (kept->version != t.version) {
        // For example, with version 7 and settled 3 kept, a target at 9 and 3 only moved, while
        // one at 10 and 4 is built whole.
        const bool moved_only = kept->version != 0 && t.settled != 0 && kept->settled == t.settled;
        // Cleared before building, so that if the build fails the next call sees no kept base and
        // builds the whole view again.
        kept->version = 0;
        if (moved_only ? !motion_from_values(t, kept->base) : !ship_from_values(t, mmsi, kept->base)) continue;
        kept->version = t.version;
        kept->settled = t.settled;
      }
      // Copied first, so ship_at changes the output and the kept base stays independent of time.
      out.push_back(kept->base.view);
      ship_at(kept->base, out.back(), now, own, own_v);
      continue;
    }
    if (!ship_from_values(t, mmsi, scratch)) continue;
    out.push_back(std::move(scratch.view));
    ship_at(scratch, out.back(), now, own, own_v);
  }
  // The slack of 64 avoids a sweep on each call: with 100 ships shown, it starts at 165 kept
  // entries and drops those this pass did not reach.
  if (memory && memory->kept_.size() > out.size() + 64)
    std::erase_if(memory->kept_, [&](const auto& e) { return e.second->pass != pass; });
  return out;
}

// The report's age is added to the time ahead: 12 knots, 60 s old and 300 s ahead is 360 s of
// travel, or 1.2 nautical miles. Still and lost ships have no ghost.
std::optional<views::LatLon> target_ghost_position(const ShipView& v, double seconds_ahead) {
  if (!v.cog_deg || !v.sog_knots || v.still || v.lost) return std::nullopt;
  return latlon(great_circle_destination(v.position.lat, v.position.lon, *v.cog_deg,
                                         *v.sog_knots * ((seconds_ahead + static_cast<double>(v.age_s)) / 3600)));
}

void route_approach(ShipView& v, const std::vector<TrackAheadSample>& own_track) {
  // Cleared first, so the approach ship_at worked out from a constant own velocity does not
  // survive when none is found along the track.
  v.cpa_m.reset();
  v.tcpa_s.reset();
  auto tv = target_velocity(v);
  // A still target passes with zero velocity and so does get an approach; only one of unknown
  // velocity stops here.
  if (!tv) return;
  const LatLonDeg at = carried_forward(v, *tv);
  if (auto r = track_closest_approach(own_track, at.lat, at.lon, tv->east, tv->north)) {
    v.cpa_m = r->first;
    v.tcpa_s = r->second;
  }
}

}  // namespace navorin::vessel
