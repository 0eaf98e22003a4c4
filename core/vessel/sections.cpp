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

}  // namespace

void ShipTexts::write(JsonWriter& w, const std::vector<ShipView>& ships) {
  // Kept by place in the list: a ship that joins or leaves moves the ones after it, which
  // are then written afresh once. A ship that moved since the last document is written
  // straight into this one: it will likely move again before the next, so its text is kept
  // only once it stays where it is.
  if (kept_.size() > ships.size()) kept_.resize(ships.size());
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
      views::write(w, ship);
      continue;
    }
    k.text.clear();
    JsonWriter one(k.text);
    views::write(one, ship);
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
