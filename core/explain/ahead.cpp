/*
 * Finds charted dangers along the boat's course and turns them into one warning that can be
 * acknowledged or silenced. look_compute reads the chart without touching shared state; look_store
 * then moves its result into the record and trims the memory to the dangers still listed.
 * build_ahead_warning derives the alert from that record and the memory, and it runs again after
 * an acknowledgement. The user's choices live in AheadMemory as sets of hazard keys, so they
 * survive the record being replaced at each look.
 */
#include "explain/ahead.h"

#include <algorithm>
#include <cmath>

namespace navorin {

namespace {

// Near means within one minute's travel: 185.2 m at 6 knots. The limit itself is near, which makes
// this the exact opposite of the far test in ackable_hazards.
bool is_near(const views::AheadHazard& h, double speed) { return h.along_m <= speed * 60; }
// Dead ahead is the inner third of the corridor: with a half width of 100 m, up to 33.3 m to
// either side.
bool is_ahead(const views::AheadHazard& h, double half_width) { return std::fabs(h.across_m) <= half_width / 3; }

const char* const kStructureKinds[] = {"breakwater", "groin",        "mole",     "training wall", "causeway",
                                       "dam",        "dolphin",      "deviation dolphin", "pile",  "post",
                                       "stake",      "tripod",       "mooring buoy", "pier",      "wharf",
                                       "pontoon",    "floating dock", "hulk",    "gate"};

// The chime count is left alone, so it goes on from its last value and does not start again at 0.
void forget(AheadMemory& m) {
  m.far_acked.clear(), m.side_acked.clear(), m.ack_lapsed.clear(), m.warned_ids.clear(), m.silenced_ids.clear();
  m.side_across.clear();
}

}  // namespace

// Slow boats get a floor: 0.2 m/s over 12 minutes would be 144 m, so 185.2 m is used.
double corridor_length(double speed_ms, double minutes) { return std::max(speed_ms * 60 * minutes, 185.2); }

// The first failing check decides the reason given. Each early return leaves hazards unset, which
// look_store treats differently from an empty list: unset means that nothing was checked.
LookResult look_compute(const LookInput& in) {
  LookResult r;
  if (!in.on) {
    r.inactive = "off";
    return r;
  }
  if (!in.position_fresh || !in.course_fresh) {
    r.inactive = "no position";
    return r;
  }
  if (!in.moving) {
    r.inactive = "not moving";
    return r;
  }
  if (!in.chart_path) {
    r.inactive = "no charts";
    return r;
  }
  r.length = corridor_length(in.speed, in.minutes);
  r.half_width = in.width;
  // Corridor takes longitude before latitude, the reverse of LookInput.
  Corridor c{in.lon, in.lat, in.cog, r.length, r.half_width};
  auto rows = objects_in_box(*in.chart_path, corridor_bbox(c), std::nullopt);
  if (!rows) {
    r.inactive = "charts unreadable";
    r.index_failed = true;
    return r;
  }
  // The speed is turned into knots here: 2 m/s is 3.9 knots and counts as slow, as does exactly 4.
  bool slow = in.speed * 3600 / 1852 <= 4;
  auto hazards = corridor_hazards(*rows, c, {in.safety_depth, in.mast_height, slow});
  // This cut keeps the nearest dangers only as long as corridor_hazards lists them by distance, as
  // its tests expect.
  if (hazards.size() > 20) hazards.resize(20);
  r.hazards = std::move(hazards);
  return r;
}

std::optional<std::string> look_store(views::AheadView& record, AheadMemory& m, const LookInput& in,
                                      LookResult result) {
  std::optional<std::string> notice;
  views::AheadView next;
  if (!result.hazards) {
    // Without a result, all acknowledgements and silencings go, so the dangers warn afresh when
    // looks work again.
    forget(m);
  } else {
    std::set<std::int64_t> keep;
    for (auto& h : *result.hazards) keep.insert(h.key);
    // A danger that drops off the list is forgotten, and if it comes back it warns like a new one.
    for (auto* s : {&m.far_acked, &m.side_acked, &m.ack_lapsed, &m.warned_ids, &m.silenced_ids})
      std::erase_if(*s, [&](std::int64_t id) { return !keep.contains(id); });
    std::erase_if(m.side_across, [&](auto& p) { return !keep.contains(p.first); });
    next.active = true;
    next.length_m = result.length;
    next.half_width_m = result.half_width;
    for (auto& h : *result.hazards)
      next.hazards.push_back({h.key, h.kind, h.lat, h.lon, h.along_m, h.across_m, h.depth, h.clearance, h.tide});
  }
  // A look that cannot read the charts must not pass for a look that found nothing.
  if (result.index_failed && m.failed != result.inactive) notice = kAheadIndexUnreadable;
  // Must follow the comparison above. A repeated failure stays quiet, while a look that doesn't
  // fail this way clears the reason, so the next failure is posted again.
  m.failed = result.index_failed ? result.inactive : std::nullopt;
  // ahead_ack gets no LookInput and rebuilds the warning from these values.
  m.speed = in.speed;
  m.depth_unit = in.depth_unit;
  m.safety_depth = in.safety_depth;
  build_ahead_warning(next, m, in.depth_unit, in.speed, in.safety_depth);
  record = std::move(next);
  return notice;
}

void build_ahead_warning(views::AheadView& r, AheadMemory& m, DepthUnit unit, double v, double S) {
  for (auto& h : r.hazards) {
    // The floor of 0.1 m/s prevents a division by zero: 150 m at a standstill gives 1500 s.
    h.seconds = h.along_m / std::max(v, 0.1);
    bool near = is_near(h, v);
    // Once in ack_lapsed, a key can't be acknowledged again while the danger stays listed.
    if (m.far_acked.contains(h.key) && near) {
      m.far_acked.erase(h.key);
      m.ack_lapsed.insert(h.key);
    }
    // An acknowledgement given while a danger was off to one side never covers steering into
    // it: once it is dead ahead, or markedly closer to the course line, it warns again.
    // Farther than a minute it simply warns afresh (and may be acknowledged from afar again).
    if (m.side_acked.contains(h.key)) {
      auto it = m.side_across.find(h.key);
      // The comparison is with the distance at the time of the acknowledgement: one given at 90 m
      // ends below 45 m.
      bool closer = it != m.side_across.end() && std::fabs(h.across_m) < it->second / 2;
      if (is_ahead(h, r.half_width_m) || closer) {
        m.side_acked.erase(h.key);
        m.side_across.erase(h.key);
        if (near) m.ack_lapsed.insert(h.key);
      }
    }
    h.acked = m.far_acked.contains(h.key) || m.side_acked.contains(h.key);
  }
  // One danger is warned of at a time, the first in the list without an acknowledgement. An empty
  // list ends here as well.
  auto first = std::find_if(r.hazards.begin(), r.hazards.end(), [](auto& h) { return !h.acked; });
  if (first == r.hazards.end()) {
    r.alert = false, r.warning.reset(), r.can_ack = false, r.sounding = false;
    r.chime = m.chime;
    return;
  }
  auto& h = *first;
  r.alert = true;
  r.warning = ahead_warning_text(h, r.half_width_m, unit, S);
  // A lapsed danger sounds wherever it now lies. Otherwise one that is far or to the side is quiet
  // and can be acknowledged, and one that is near and dead ahead sounds and can't be.
  if (m.ack_lapsed.contains(h.key)) {
    r.can_ack = false;
    r.sounding = !m.silenced_ids.contains(h.key);
  } else if (!is_ahead(h, r.half_width_m) || !is_near(h, v)) {
    r.can_ack = true;
    r.sounding = false;
  } else {
    r.can_ack = false;
    r.sounding = !m.silenced_ids.contains(h.key);
  }
  // The key is added even when the alarm sounds, so a danger that began by sounding doesn't chime
  // later on.
  bool fresh = m.warned_ids.insert(h.key).second;
  if (fresh && !r.sounding) ++m.chime;
  r.chime = m.chime;
}

// Pairs each key with whether it is far, which decides how its acknowledgement ends. Dangers
// already acknowledged are returned too.
std::vector<std::pair<std::int64_t, bool>> ackable_hazards(const views::AheadView& r, const AheadMemory& m,
                                                           double v) {
  std::vector<std::pair<std::int64_t, bool>> out;
  for (auto& h : r.hazards) {
    if (m.ack_lapsed.contains(h.key)) continue;
    bool far = h.along_m > v * 60;
    if (far || !is_ahead(h, r.half_width_m)) out.emplace_back(h.key, far);
  }
  return out;
}

// One press covers all the dangers that can be acknowledged, not just the one in the warning. The
// speed of the last look gives the same near and far split as the warning on show.
void ahead_ack(views::AheadView& r, AheadMemory& m) {
  for (auto [id, far] : ackable_hazards(r, m, m.speed)) {
    if (far) {
      m.far_acked.insert(id);
    } else {
      m.side_acked.insert(id);
      for (auto& h : r.hazards)
        if (h.key == id) m.side_across[id] = std::fabs(h.across_m);
    }
  }
  build_ahead_warning(r, m, m.depth_unit, m.speed, m.safety_depth);
}

// Picks the same danger as build_ahead_warning does. The warning stays, and another danger that
// comes first can still sound.
void ahead_silence(views::AheadView& r, AheadMemory& m) {
  if (!r.sounding) return;
  for (auto& h : r.hazards)
    if (!h.acked) {
      m.silenced_ids.insert(h.key);
      break;
    }
  r.sounding = false;
}

std::string ahead_warning_text(const views::AheadHazard& h, double half_width, DepthUnit unit, double S) {
  std::string side = is_ahead(h, half_width) ? "" : h.across_m < 0 ? ", slightly to port" : ", slightly to starboard";
  struct Row {
    const char* kind;
    const char* name;
    int form;  // 0 plain, 1 clearance
    const char* suffix;
  };
  static const Row rows[] = {{"bridge", "Low bridge", 1, ""},       {"opening bridge", "Opening bridge", 1, " when closed"},
                             {"pipe", "Overhead pipe", 1, ""},      {"cable", "Overhead cable", 1, ""},
                             {"power line", "Power line", 1, ""},   {"conveyor", "Overhead conveyor", 1, ""},
                             {"wreck", "Wreck", 0, ""},             {"obstruction", "Obstruction", 0, ""},
                             {"rock", "Rock", 0, ""},               {"land", "Land", 0, ""},
                             {"buoy", "Buoy", 0, ""},               {"beacon", "Beacon", 0, ""},
                             {"daymark", "Daymark", 0, ""},         {"dries", "Water that dries", 0, ""}};
  for (auto& row : rows) {
    if (h.kind != row.kind) continue;
    if (row.form == 0) return std::string(row.name) + " ahead" + side;
    // The suffix belongs to a known clearance: "4 m clearance when closed" makes sense, "unknown
    // when closed" would not.
    std::string clr = h.clearance ? format_height(unit, *h.clearance) + " clearance" + row.suffix : "clearance unknown";
    return std::string(row.name) + " ahead" + side + ": " + clr;
  }
  if (std::find(std::begin(kStructureKinds), std::end(kStructureKinds), h.kind) != std::end(kStructureKinds)) {
    std::string name = h.kind;
    // The cast is needed because toupper is undefined for negative char values.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Any tide value other than "submerged" gets the wording for covering at high tide.
    if (h.tide == "submerged") return "Submerged " + h.kind + " ahead" + side;
    if (h.tide) return name + " ahead" + side + " (covers at high tide)";
    return name + " ahead" + side;
  }
  // Kinds found in neither table end up here, so a new kind needs a row or a list entry to get its
  // own words.
  return "Shallow water (under " + format_depth(unit, S) + ") ahead" + side;
}

}  // namespace navorin
