/*
 * Writes the view structs out as JSON through a JsonWriter, one write overload per struct. Each
 * overload emits one complete value, an object or, for the two box types, an array, so it can be
 * called right after a key. The writer is shared with the caller, so each begin must be closed and
 * each key given its value before a function returns. An absent optional is in general written as
 * null, apart from three keys of BoatValue that are left out.
 */
#include "views/views.h"

#include <algorithm>

namespace navorin::views {

// The two ranks stay on this side: write for ConnectionStatus does not send them.
ConnectionStatus::ConnectionStatus(std::string i, std::string k, std::string l, std::optional<std::string> a,
                                   std::uint8_t rp, std::uint8_t ro)
    : id(std::move(i)), kind(std::move(k)), label(std::move(l)), address(std::move(a)), rank_position(rp),
      rank_other(ro) {}

// A point has named members here, while waypoints, home and a recording's last point go out
// through pair. Readers have to expect both forms.
void write(JsonWriter& w, const LatLon& p) {
  w.begin_object().member("lat", p.lat).member("lon", p.lon).end_object();
}

// Longitude comes first here (west, south, east, north), the reverse of LatLonBox below. Mixing up
// the two gives four plausible numbers for the wrong place.
void write(JsonWriter& w, const Bounds& b) {
  w.begin_array().number(b.west).number(b.south).number(b.east).number(b.north).end_array();
}

void write(JsonWriter& w, const LatLonBox& b) {
  w.begin_array().number(b.min_lat).number(b.min_lon).number(b.max_lat).number(b.max_lon).end_array();
}

// Gives the timed numbers of VesselView one common form. With no reading the whole object is null,
// so a reader tests the object before it looks at age_ms or stale.
static void write_timed(JsonWriter& w, const std::optional<TimedValue>& v) {
  if (!v) {
    w.null();
    return;
  }
  w.begin_object().member("value", v->value).member("age_ms", v->age_ms).member("stale", v->stale);
  w.member("source", static_cast<unsigned>(v->source)).end_object();
}

void write(JsonWriter& w, const VesselView& v) {
  w.begin_object();
  w.key("position");
  // Written by hand because the value is a point and write_timed takes a number; the keys around
  // it have to stay those of write_timed. The fix below does the same with an object of three
  // members.
  if (v.position) {
    w.begin_object().key("value");
    write(w, v.position->value);
    w.member("age_ms", v.position->age_ms).member("stale", v.position->stale);
    w.member("source", static_cast<unsigned>(v.position->source)).end_object();
  } else {
    w.null();
  }
  // The comma operator runs its left side first, so the key is written before its value.
  w.key("cog_true_deg"), write_timed(w, v.cog_true_deg);
  w.key("sog_knots"), write_timed(w, v.sog_knots);
  w.key("heading_true_deg"), write_timed(w, v.heading_true_deg);
  w.key("variation_deg"), write_timed(w, v.variation_deg);
  w.key("fix");
  if (v.fix) {
    w.begin_object().key("value").begin_object();
    w.member("satellites", v.fix->value.satellites).member("hdop", v.fix->value.hdop);
    w.member("quality", v.fix->value.quality).end_object();
    w.member("age_ms", v.fix->age_ms).member("stale", v.fix->stale);
    w.member("source", static_cast<unsigned>(v.fix->source)).end_object();
  } else {
    w.null();
  }
  // An orientation carries no age. Its source word, such as heading, cog or last_cog, and the
  // uncertain flag tell a reader how far to rely on it.
  w.key("orientation");
  if (v.orientation)
    w.begin_object().member("deg", v.orientation->deg).member("source", v.orientation->source)
        .member("uncertain", v.orientation->uncertain).end_object();
  else
    w.null();
  w.member("moving", v.moving).member("weak_fix", v.weak_fix);
  w.key("cog_vector_end"), write(w, v.cog_vector_end);
  w.key("cog_line_end"), write(w, v.cog_line_end);
  w.end_object();
}

void write(JsonWriter& w, const BoatValue& v) {
  w.begin_object().member("path", v.path).member("name", v.name).member("short", v.short_name);
  // about, low and high are left out when unset, whereas short is always there. Readers must test
  // these three for presence, not for null.
  if (v.about) w.member("about", *v.about);
  w.member("kind", v.kind).key("value").value(v.value);
  w.member("stale", v.stale);
  if (v.low) w.member("low", *v.low);
  if (v.high) w.member("high", *v.high);
  w.end_object();
}

// The ShipViews tests expect exactly 37 keys for a ship, and expect ShipTexts to give the same
// text as a fresh build. A key added, dropped or moved here therefore concerns the kept text too.
void write(JsonWriter& w, const ShipView& s) {
  w.begin_object().member("mmsi", s.mmsi).member("name", s.name).member("call_sign", s.call_sign);
  w.member("class", s.ship_class).member("ship_type", s.ship_type).key("position");
  write(w, s.position);
  w.member("cog_deg", s.cog_deg).member("sog_knots", s.sog_knots).member("heading_deg", s.heading_deg);
  w.member("state", s.state).member("still", s.still).member("length_m", s.length_m).member("beam_m", s.beam_m);
  w.member("from_bow_m", s.from_bow_m).member("from_center_m", s.from_center_m).member("draft_m", s.draft_m);
  w.member("destination", s.destination).member("age_s", s.age_s).member("lost", s.lost).key("vector_end");
  write(w, s.vector_end);
  w.member("source", static_cast<unsigned>(s.source)).member("kind", s.kind).member("doing", s.doing);
  w.member("distance_m", s.distance_m).member("bearing_deg", s.bearing_deg).member("cpa_m", s.cpa_m);
  w.member("tcpa_s", s.tcpa_s).member("beacon", s.beacon).member("alarm", s.alarm).member("alarm_in_s", s.alarm_in_s);
  w.key("ghost"), write(w, s.ghost);
  w.member("aton", s.aton).member("virtual_aid", s.virtual_aid).member("off_position", s.off_position);
  w.member("safety_text", s.safety_text).member("safety_age_s", s.safety_age_s).member("beacon_test", s.beacon_test);
  w.end_object();
}

void write(JsonWriter& w, const GpsSignal& g) {
  w.begin_object().member("level", g.level).member("satellites", g.satellites).member("hdop", g.hdop).end_object();
}

void write(JsonWriter& w, const ConnectionStatus& c) {
  w.begin_object().member("id", c.id).member("kind", c.kind).member("label", c.label).member("address", c.address);
  w.member("status", c.status).member("last_error", c.last_error).member("detail", c.detail);
  w.member("sentences", c.sentences).member("bad_sentences", c.bad_sentences).member("rate", c.rate);
  w.key("signal"), write(w, c.signal);
  w.key("data").texts(c.data);
  w.member("encrypted", c.encrypted).member("nmea2000", c.nmea2000).end_object();
}

void write(JsonWriter& w, const AheadView& a) {
  w.begin_object().member("active", a.active).member("length_m", a.length_m).member("half_width_m", a.half_width_m);
  // With no hazards the array is still written, empty, so readers need no null check.
  w.key("hazards").begin_array();
  for (auto& h : a.hazards) {
    w.begin_object().member("key", h.key).member("kind", h.kind).member("lat", h.lat).member("lon", h.lon);
    w.member("along_m", h.along_m).member("across_m", h.across_m).member("depth", h.depth);
    w.member("clearance", h.clearance).member("tide", h.tide).member("acked", h.acked).member("seconds", h.seconds);
    w.end_object();
  }
  w.end_array();
  w.member("alert", a.alert).member("warning", a.warning).member("can_ack", a.can_ack).member("chime", a.chime);
  w.member("sounding", a.sounding).end_object();
}

// Shared by the list of legs and to_next, so both have the same two keys.
static void write_leg(JsonWriter& w, const RouteLeg& l) {
  w.begin_object().member("distance_m", l.distance_m).member("bearing_deg", l.bearing_deg).end_object();
}

void write(JsonWriter& w, const RouteView& r) {
  w.begin_object().key("waypoints").begin_array();
  for (auto& p : r.waypoints) w.pair(p.lat, p.lon);
  w.end_array().key("legs").begin_array();
  for (auto& l : r.legs) write_leg(w, l);
  w.end_array().member("following", r.following).member("next", r.next).key("to_next");
  // The leg to the next waypoint is separate from the legs above and may be absent while those are
  // still written.
  if (r.to_next)
    write_leg(w, *r.to_next);
  else
    w.null();
  w.member("next_eta_s", r.next_eta_s).member("final_eta_s", r.final_eta_s).member("vmg_knots", r.vmg_knots);
  w.member("remaining_m", r.remaining_m).member("plan_s", r.plan_s).member("plan_fuel_l", r.plan_fuel_l);
  w.member("next_fuel_l", r.next_fuel_l).member("final_fuel_l", r.final_fuel_l).end_object();
}

void write(JsonWriter& w, const Ghost& g) {
  w.begin_object().member("lat", g.lat).member("lon", g.lon).member("deg", g.deg).member("phase", g.phase).end_object();
}

void write(JsonWriter& w, const RoutePlan& p) {
  w.begin_object().member("leave_unix", p.leave_unix).member("movable", p.movable).key("arrivals").begin_array();
  // Each list goes out at its own length, so a reader that pairs arrivals with along_m relies on
  // the struct having filled both alike.
  for (auto& a : p.arrivals) w.number(a);
  w.end_array().key("along_m").begin_array();
  for (auto& a : p.along_m) w.number(a);
  w.end_array().member("arrive_unix", p.arrive_unix).end_object();
}

void write(JsonWriter& w, const MarkerView& m) {
  w.begin_object().member("lat", m.lat).member("lon", m.lon).member("at_unix", m.at_unix).member("icon", m.icon);
  w.member("name", m.name).member("shown", m.shown).member("id", m.id).end_object();
}

void write(JsonWriter& w, const SavedRouteView& r) {
  w.begin_object().member("id", r.id).member("name", r.name).member("points", r.points).member("length_m", r.length_m);
  w.member("saved_unix", r.saved_unix).key("bounds");
  write(w, r.bounds);
  w.end_object();
}

void write(JsonWriter& w, const SavedTrackView& t) {
  w.begin_object().member("id", t.id).member("name", t.name).member("points", t.points).member("length_m", t.length_m);
  w.member("start_unix", t.start_unix).member("end_unix", t.end_unix).key("bounds");
  // The nested call closes only its own value, so the track's object is still open for shown.
  write(w, t.bounds);
  w.member("shown", t.shown).end_object();
}

void write(JsonWriter& w, const TrackRecordingView& t) {
  w.begin_object().member("start_unix", t.start_unix).member("points", t.points).member("length_m", t.length_m);
  w.key("last");
  // Null as long as the recording has no last point; the key is there either way.
  if (t.last)
    w.pair(t.last->lat, t.last->lon);
  else
    w.null();
  w.member("first_unix", t.first_unix).end_object();
}

// The four _json members hold ready-made JSON and go in through raw. Each must be one complete
// value: an empty string or a stray comma would spoil the whole document, not just this object.
void write(JsonWriter& w, const ChartsView& c) {
  w.begin_object().member("indicator", c.indicator).member("indicator_text", c.indicator_text);
  w.member("action", c.action).key("area");
  write(w, c.area);
  w.key("groups").raw(c.groups_json);
  w.member("get_count", c.get_count).member("get_size", c.get_size).member("updates", c.updates);
  w.member("remove_count", c.remove_count).member("remove_size", c.remove_size);
  w.member("installed_count", c.installed_count).member("installed_size", c.installed_size).key("job");
  // job and offer may be absent and then become null, whereas groups and on_device have no such
  // fallback and must always hold a value.
  if (c.job_json)
    w.raw(*c.job_json);
  else
    w.null();
  w.member("last_error", c.last_error).member("chartset", c.chartset);
  w.member("coverage_version", c.coverage_version).member("veil_version", c.veil_version).key("home");
  if (c.home)
    w.pair(c.home->lat, c.home->lon);
  else
    w.null();
  w.key("offer");
  if (c.offer_json)
    w.raw(*c.offer_json);
  else
    w.null();
  w.key("on_device").raw(c.on_device_json);
  w.member("unreadable_cell", c.unreadable_cell).member("unreadable_title", c.unreadable_title);
  w.end_object();
}

void write(JsonWriter& w, const NetworkLookView& n) {
  w.begin_object().member("active", n.active).member("looked", n.looked).member("heard", n.heard).key("data");
  w.texts(n.data).member("firewall_note", n.firewall_note).end_object();
}

void write(JsonWriter& w, const NetworkView& n) {
  w.begin_object().key("wifi");
  // null and an empty array say different things: no list at all, or a list with nothing in it.
  if (n.wifi)
    w.texts(*n.wifi);
  else
    w.null();
  w.member("boat_wifi", n.boat_wifi).member("trusted", n.trusted).end_object();
}

// The same two keys as a route leg, but a type of its own, so a change to write_leg does not reach
// it.
void write(JsonWriter& w, const TapFromBoat& t) {
  w.begin_object().member("distance_m", t.distance_m).member("bearing_deg", t.bearing_deg).end_object();
}

}  // namespace navorin::views
