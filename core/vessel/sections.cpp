// The vessel's sections of the state document.
#include <cstring>

#include "vessel/views.h"

namespace navorin::vessel {

namespace {

// Equal to the bit: 0.0 and -0.0 are written differently, and NaN is never the same.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 && a == a; }
bool same(const views::LatLon& a, const views::LatLon& b) { return same(a.lat, b.lat) && same(a.lon, b.lon); }
template <typename T>
bool same(const T& a, const T& b) {
  return a == b;
}
template <typename T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Every member the ship's text is written from. A member added to ShipView must be added
// here, or a ship would keep an old text: the size check below is there to say so.
bool same_ship(const ShipView& a, const ShipView& b) {
  return a.mmsi == b.mmsi && same(a.position, b.position) && same(a.age_s, b.age_s) && same(a.distance_m, b.distance_m) &&
         same(a.bearing_deg, b.bearing_deg) && same(a.cpa_m, b.cpa_m) && same(a.tcpa_s, b.tcpa_s) &&
         same(a.cog_deg, b.cog_deg) && same(a.sog_knots, b.sog_knots) && same(a.heading_deg, b.heading_deg) &&
         same(a.vector_end, b.vector_end) && same(a.lost, b.lost) && same(a.still, b.still) &&
         same(a.alarm, b.alarm) && same(a.alarm_in_s, b.alarm_in_s) && same(a.ghost, b.ghost) &&
         same(a.name, b.name) && same(a.call_sign, b.call_sign) && same(a.ship_class, b.ship_class) &&
         same(a.ship_type, b.ship_type) && same(a.state, b.state) && same(a.length_m, b.length_m) &&
         same(a.beam_m, b.beam_m) && same(a.from_bow_m, b.from_bow_m) && same(a.from_center_m, b.from_center_m) &&
         same(a.draft_m, b.draft_m) && same(a.destination, b.destination) && same(a.source, b.source) &&
         same(a.kind, b.kind) && same(a.doing, b.doing) && same(a.beacon, b.beacon) && same(a.aton, b.aton) &&
         same(a.virtual_aid, b.virtual_aid) && same(a.off_position, b.off_position) &&
         same(a.safety_text, b.safety_text) && same(a.safety_age_s, b.safety_age_s) &&
         same(a.beacon_test, b.beacon_test);
}
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(ShipView) == 776, "ShipView changed: compare the new member in same_ship");
#endif

// The runs of members kept as texts, each with the members it is written from; in between,
// the members that change as the ship moves are written afresh.
constexpr std::size_t kParts = 5;

bool same_part(std::size_t part, const ShipView& a, const ShipView& b) {
  switch (part) {
    case 0:
      return a.mmsi == b.mmsi && same(a.name, b.name) && same(a.call_sign, b.call_sign) &&
             same(a.ship_class, b.ship_class) && same(a.ship_type, b.ship_type);
    case 1:
      return same(a.state, b.state) && same(a.still, b.still) && same(a.length_m, b.length_m) &&
             same(a.beam_m, b.beam_m) && same(a.from_bow_m, b.from_bow_m) && same(a.from_center_m, b.from_center_m) &&
             same(a.draft_m, b.draft_m) && same(a.destination, b.destination);
    case 2: return same(a.source, b.source) && same(a.kind, b.kind) && same(a.doing, b.doing);
    case 4: return same(a.beacon, b.beacon) && same(a.alarm, b.alarm) && same(a.alarm_in_s, b.alarm_in_s);
    default:
      return same(a.aton, b.aton) && same(a.virtual_aid, b.virtual_aid) && same(a.off_position, b.off_position) &&
             same(a.safety_text, b.safety_text) && same(a.safety_age_s, b.safety_age_s) &&
             same(a.beacon_test, b.beacon_test);
  }
}

// The members of one run, as views::write writes them; values copied into `to`.
void write_part(std::size_t part, JsonWriter& w, const ShipView& s, ShipView& to) {
  switch (part) {
    case 0:
      w.member("mmsi", s.mmsi).member("name", s.name).member("call_sign", s.call_sign);
      w.member("class", s.ship_class).member("ship_type", s.ship_type);
      to.mmsi = s.mmsi, to.name = s.name, to.call_sign = s.call_sign, to.ship_class = s.ship_class;
      to.ship_type = s.ship_type;
      break;
    case 1:
      w.member("state", s.state).member("still", s.still).member("length_m", s.length_m).member("beam_m", s.beam_m);
      w.member("from_bow_m", s.from_bow_m).member("from_center_m", s.from_center_m).member("draft_m", s.draft_m);
      w.member("destination", s.destination);
      to.state = s.state, to.still = s.still, to.length_m = s.length_m, to.beam_m = s.beam_m;
      to.from_bow_m = s.from_bow_m, to.from_center_m = s.from_center_m, to.draft_m = s.draft_m;
      to.destination = s.destination;
      break;
    case 2:
      w.member("source", static_cast<unsigned>(s.source)).member("kind", s.kind).member("doing", s.doing);
      to.source = s.source, to.kind = s.kind, to.doing = s.doing;
      break;
    case 4:
      w.member("beacon", s.beacon).member("alarm", s.alarm).member("alarm_in_s", s.alarm_in_s);
      to.beacon = s.beacon, to.alarm = s.alarm, to.alarm_in_s = s.alarm_in_s;
      break;
    default:
      w.member("aton", s.aton).member("virtual_aid", s.virtual_aid).member("off_position", s.off_position);
      w.member("safety_text", s.safety_text).member("safety_age_s", s.safety_age_s).member("beacon_test", s.beacon_test);
      to.aton = s.aton, to.virtual_aid = s.virtual_aid, to.off_position = s.off_position;
      to.safety_text = s.safety_text, to.safety_age_s = s.safety_age_s, to.beacon_test = s.beacon_test;
      break;
  }
}

}  // namespace

// The same text as views::write, with the runs that seldom change copied from the last.
void ShipTexts::write_ship(JsonWriter& w, const ShipView& s, Parts& p) {
  auto part = [&](std::size_t i) {
    std::string& text = p.texts[i];
    if (text.empty() || !same_part(i, p.of, s)) {
      text.clear();
      JsonWriter one(text);
      write_part(i, one, s, p.of);
    }
    w.raw(text);
  };
  static_assert(kParts == 5);
  w.begin_object();
  part(0);
  w.key("position");
  views::write(w, s.position);
  w.member("cog_deg", s.cog_deg).member("sog_knots", s.sog_knots).member("heading_deg", s.heading_deg);
  part(1);
  w.member("age_s", s.age_s).member("lost", s.lost).key("vector_end");
  views::write(w, s.vector_end);
  part(2);
  w.member("distance_m", s.distance_m).member("bearing_deg", s.bearing_deg).member("cpa_m", s.cpa_m);
  w.member("tcpa_s", s.tcpa_s);
  part(4);
  w.key("ghost"), views::write(w, s.ghost);
  part(3);
  w.end_object();
}

void ShipTexts::write(JsonWriter& w, const std::vector<ShipView>& ships) {
  // Kept by place in the list: a ship that joins or leaves moves the ones after it, which
  // are then written afresh once. A ship that moved since the last document is written
  // straight into this one: it will likely move again before the next, so its text is kept
  // only once it stays where it is.
  if (kept_.size() > ships.size()) kept_.resize(ships.size());
  if (parts_.size() > ships.size()) parts_.resize(ships.size());
  auto parts = [&](std::size_t i) -> Parts& {
    if (i >= parts_.size()) parts_.resize(i + 1);
    return parts_[i];
  };
  w.begin_array();
  for (std::size_t i = 0; i < ships.size(); ++i) {
    const ShipView& ship = ships[i];
    if (i == kept_.size()) kept_.emplace_back();
    Kept& k = kept_[i];
    if (!k.text.empty() && same_ship(k.view, ship)) {
      w.raw(k.text);
      continue;
    }
    if (k.view.mmsi != ship.mmsi || !same(k.view.position, ship.position)) {
      k.text.clear();
      k.view.mmsi = ship.mmsi;
      k.view.position = ship.position;
      write_ship(w, ship, parts(i));
      continue;
    }
    k.text.clear();
    JsonWriter one(k.text);
    write_ship(one, ship, parts(i));
    k.view = ship;
    w.raw(k.text);
  }
  w.end_array();
}

void write_vessel_sections(JsonWriter& w, const VesselView& vessel, const std::vector<BoatValue>& boat_values,
                           const std::vector<ShipView>& ships, ShipTexts& texts) {
  w.key("vessel"), views::write(w, vessel);
  w.key("boat_values"), views::write_list(w, boat_values);
  w.key("ships"), texts.write(w, ships);
}

}  // namespace navorin::vessel
