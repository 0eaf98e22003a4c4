// The "charts" section of the state document, the coverage and veil GeoJSON, and the offer of
// the charts near the boat: what the manager's state reads as, apart from the jobs that change it.
#include "charts/manager.h"

#include <cmath>
#include <map>

#include "base/base.h"

namespace navorin::charts {

namespace {

// Turns the charts state into what is shown of it, and keeps the offer of charts for the place on
// the map or of the boat. charts_view derives the indicator, totals, messages and home position
// without changing the state, and writes its JSON by hand with the small put helpers, whose
// callers add the commas and braces. The coverage goes through nlohmann::json instead. The offer
// functions do change the state: a new map view is stored and leads to a new check, and a
// dismissal records a place that later checks leave out.
void put_string(std::string& out, std::string_view key, std::string_view v) {
  append_json_string(out, key);
  out += ':';
  append_json_string(out, v);
}
void put_uint(std::string& out, std::string_view key, std::uint64_t v) {
  append_json_string(out, key);
  out += ':';
  out += std::to_string(v);
}
void put_double(std::string& out, std::string_view key, double v) {
  append_json_string(out, key);
  out += ':';
  append_json_number(out, v);
}

std::string job_json(const ChartJob& j) {
  std::string o = "{";
  put_string(o, "kind", j.kind), o += ',';
  put_string(o, "phase", j.phase), o += ',';
  put_uint(o, "done", j.done), o += ',';
  put_uint(o, "total", j.total), o += ',';
  put_uint(o, "bytes_done", j.bytes_done), o += ',';
  put_uint(o, "bytes_total", j.bytes_total), o += ',';
  put_string(o, "current", j.current);
  return o + "}";
}

// Picks a cell to open the map on: the median of the cells' centres is found first, then the cell
// of the highest band nearest to it. The result is thus the centre of a real cell, as latitude
// then longitude, while coverage_centre gives longitude first. Empty when no cell has a centre.
std::optional<std::pair<double, double>> home_of(const std::vector<CellStatus>& installed) {
  struct C {
    double lon, lat;
    std::uint8_t band;
    const std::string* name;
  };
  std::vector<C> cs;
  for (const auto& c : installed)
    if (auto p = coverage_centre(*c.entry)) cs.push_back({(*p)[0], (*p)[1], c.entry->band, &c.entry->name});
  if (cs.empty()) return std::nullopt;
  std::vector<double> lats, lons;
  for (const auto& c : cs) lats.push_back(c.lat), lons.push_back(c.lon);
  // Longitudes are taken on the set's own side of 180°: a set across it has its west edge
  // east of its east edge, and its middle near 180°, not on the far side of the world.
  double mid = middle_longitude(lons);
  // With the middle at 180, a longitude of -179 becomes 181 and 179 stays, so the two lie 2
  // degrees apart instead of 358.
  auto unwrap = [mid](double lon) {
    while (lon - mid > 180) lon -= 360;
    while (lon - mid < -180) lon += 360;
    return lon;
  };
  for (double& l : lons) l = unwrap(l);
  std::sort(lats.begin(), lats.end());
  std::sort(lons.begin(), lons.end());
  // The median keeps one far-off cell from pulling the middle away: latitudes 38, 39 and 60 give
  // 39. For an even count it is the upper of the two middle values.
  double mlat = lats[lats.size() / 2], mlon = lons[lons.size() / 2];
  std::uint8_t top = 0;
  for (const auto& c : cs) top = std::max(top, c.band);
  const C* best = nullptr;
  double best_d = 0;
  // A degree of longitude shrinks with the cosine of the latitude, to half at 60°, so east-west
  // differences are scaled before they are compared with north-south ones.
  double k = std::cos(mlat * M_PI / 180);
  for (const auto& c : cs) {
    if (c.band != top) continue;
    double dx = (unwrap(c.lon) - mlon) * k, dy = c.lat - mlat, d = dx * dx + dy * dy;
    // Equal distances are settled by name, so the result doesn't depend on the order of the
    // installed cells.
    if (!best || d < best_d || (d == best_d && *c.name < *best->name)) best = &c, best_d = d;
  }
  // best is set here, because top was taken from the same non-empty list. The longitude is the
  // cell's own, not the unwrapped one.
  return std::pair{best->lat, best->lon};
}

}  // namespace

std::string purpose_name(std::uint8_t band) {
  switch (band) {
    case 1: return "Ocean passage";
    case 2: return "Offshore";
    case 3: return "Coastal";
    case 4: return "Approaches";
    case 5: return "Harbors";
    case 6: return "Marinas and berths";
    default: return "Other";
  }
}

std::string count_text(std::uint64_t n, const std::string& suffix) {
  return n == 1 ? "1 chart " + suffix : std::to_string(n) + " charts " + suffix;
}

ChartsSection charts_view(const ChartsState& s, double now) {
  ChartsSection v;
  std::uint64_t W = 0, E = 0, U = 0;
  for (const auto& c : s.installed_cells) {
    if (c.status == CellState::withdrawn) ++W;
    if (c.status == CellState::update) {
      ++U;
      // A subset of U: installed edition 3 against 4 in the catalogue counts in both, while a
      // newer update of the same edition counts in U only.
      if (c.installed && c.installed->edition < c.entry->edition) ++E;
    }
  }
  std::optional<std::int64_t> age;
  // A check time later than now, as after the clock was set back, leaves the age empty and reads
  // as not checked yet.
  if (s.checked_at && *s.checked_at <= now) age = static_cast<std::int64_t>(std::floor(now - *s.checked_at));
  auto set = [&](const char* ind, std::string text, std::optional<std::string> action) {
    v.indicator = ind, v.indicator_text = std::move(text), v.action = std::move(action);
  };
  // Whole periods of 86400 seconds, not calendar days: 23 hours give 0 and read as today. The 0
  // for a missing age is never shown, since that case is caught earlier in the chain.
  std::int64_t days = age ? *age / 86400 : 0;
  // The first match wins, so the order is the priority. The limits are 90 days (7776000 s) and 30
  // days (2592000 s). With updates waiting, a check 100 days old shows red for its age, but one 40
  // days old shows the updates in yellow. The age tests need the empty age ruled out before them.
  if (s.installed_count == 0) set("yellow", "No charts installed", "get");
  else if (s.build_failure) set("red", *s.build_failure, "review");
  else if (s.rebuilding_damaged) set("yellow", "The charts were damaged: preparing them again", std::nullopt);
  else if (W > 0) set("red", count_text(W, "withdrawn by NOAA"), "review");
  else if (E > 0) set("red", count_text(E, "replaced by a new edition"), "update");
  else if (!age) set("yellow", "Not checked for new charts yet", "check");
  else if (*age >= 7776000) set("red", "Not checked for " + std::to_string(days) + " days", "check");
  else if (U > 0) set("yellow", count_text(U, "with updates"), "update");
  else if (*age >= 2592000) set("yellow", "Not checked for " + std::to_string(days) + " days", "check");
  else if (days == 0) set("green", "Up to date, checked today", std::nullopt);
  else if (days == 1) set("green", "Up to date, checked yesterday", std::nullopt);
  else set("green", "Up to date, checked " + std::to_string(days) + " days ago", std::nullopt);

  v.area = s.area;
  struct Entry {
    CellState status = CellState::current;
    std::uint64_t charts = 0, get_size = 0;
  };
  // Sorted maps give a steady output, bands rising and titles in order. Cells that share band and
  // title are merged into one entry.
  std::map<std::uint8_t, std::map<std::string, Entry>> groups;
  for (const auto& c : s.area_cells) {
    Entry& e = groups[c.entry->band][c.entry->title];
    ++e.charts;
    // An entry shows the highest-ranked status among its cells, so one cell can set it for the
    // whole group.
    if (state_rank(c.status) > state_rank(e.status)) e.status = c.status;
    bool get = c.status == CellState::update || c.status == CellState::missing;
    if (get) {
      // Downloads are counted by the size of the archive in the catalogue, removals further down
      // by the size recorded at installation.
      e.get_size += c.entry->zip_size;
      ++v.get_count;
      v.get_size += c.entry->zip_size;
    }
    if (c.status == CellState::update) ++v.updates;
    // Without a chosen area nothing is counted for removal.
    if (s.area && c.installed && removed_with_area(*c.entry, *s.area)) {
      ++v.remove_count;
      v.remove_size += c.installed->size;
    }
  }
  std::string gt = "[";
  for (const auto& [band, entries] : groups) {
    // Longer than the opening bracket means a group is already there and needs a comma after it.
    if (gt.size() > 1) gt += ',';
    gt += '{';
    put_string(gt, "purpose", purpose_name(band));
    gt += ",\"entries\":[";
    bool first = true;
    for (const auto& [title, e] : entries) {
      if (!first) gt += ',';
      first = false;
      gt += '{';
      put_string(gt, "title", title), gt += ',';
      put_uint(gt, "charts", e.charts), gt += ',';
      put_string(gt, "status", state_name(e.status)), gt += ',';
      put_uint(gt, "get_size", e.get_size);
      gt += '}';
    }
    gt += "]}";
  }
  gt += ']';
  v.groups_json = gt;
  v.installed_count = s.installed_count;
  v.installed_size = s.installed_size;
  if (s.job) v.job_json = job_json(*s.job);
  // Messages fill this in order: the recorded error, then the unreadable cell, then the read-only
  // folder. Each later one is used only if the field is still empty.
  v.last_error = s.last_error;
  if (s.unreadable_cell) {
    // The cell's name stands in until a catalogue entry with a non-empty title is found. The
    // message then gives both title and name, or just the name if they are equal.
    v.unreadable_title = *s.unreadable_cell;
    for (const auto& e : *s.catalogue)
      if (e.name == *s.unreadable_cell && !e.title.empty()) v.unreadable_title = e.title;
  }
  // Said until the cell is removed or a build reads it, whatever jobs run in between.
  if (!v.last_error && s.unreadable_cell)
    v.last_error = "The chart " +
                   (*v.unreadable_title == *s.unreadable_cell ? *s.unreadable_cell
                                                              : *v.unreadable_title + " (" + *s.unreadable_cell + ")") +
                   " on this device can't be read, so the charts shown are not up to date. Remove it, or get it "
                   "again.";
  if (!v.last_error && s.read_only && s.folder) v.last_error = read_only_text(*s.folder);
  v.chartset = s.chartset;
  v.coverage_version = s.coverage_version;
  v.veil_version = s.veil_version;
  v.home = home_of(s.installed_cells);
  // Used when no installed cell gave a centre.
  if (!v.home) v.home = s.chartset_home;
  if (s.offer) {
    std::string o = "{";
    put_uint(o, "seq", s.offer->seq), o += ',';
    put_double(o, "lat", s.offer->lat), o += ',';
    put_double(o, "lon", s.offer->lon), o += ',';
    put_string(o, "at", s.offer->at), o += ',';
    o += std::string("\"some_installed\":") + (s.offer->some_installed ? "true" : "false") + "}";
    v.offer_json = o;
  }
  std::string d = "[";
  for (const auto& grp : s.on_device) {
    if (d.size() > 1) d += ',';
    d += '{';
    put_string(d, "title", grp.title), d += ',';
    put_uint(d, "charts", grp.count), d += ',';
    put_uint(d, "size", grp.size);
    d += '}';
  }
  v.on_device_json = d + "]";
  v.unreadable_cell = s.unreadable_cell;
  return v;
}

// Makes one feature for each ring that world_rings returns, so a cell can appear several times
// with the same properties. Readers must not take the number of features for the number of cells.
std::string coverage_geojson(const ChartsState& s) {
  nlohmann::json features = nlohmann::json::array();
  for (const auto& c : s.area_cells)
    for (const Ring& whole : c.entry->coverage)
      for (const Ring& r : world_rings(whole)) {
        nlohmann::json ring = nlohmann::json::array();
        for (const Point& p : r) ring.push_back({p[0], p[1]});
        // The explicit array adds the outer level GeoJSON wants, a polygon being a list of rings.
        // There is one ring here and so no holes.
        features.push_back({{"geometry", {{"coordinates", nlohmann::json::array({ring})}, {"type", "Polygon"}}},
                            {"properties",
                             {{"band", c.entry->band},
                              {"installed", c.installed.has_value()},
                              {"name", c.entry->name},
                              {"status", std::string(state_name(c.status))},
                              {"title", c.entry->title}}},
                            {"type", "Feature"}});
      }
  nlohmann::json doc = {{"features", std::move(features)}, {"type", "FeatureCollection"}};
  // Invalid UTF-8, in a title for example, is written as the replacement character; the default
  // handler would throw.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string veil_geojson(const ChartsState& s) {
  // An empty string isn't valid JSON, so a state without a veil yields a collection with no
  // features.
  return s.veil_geojson.empty() ? R"({"type":"FeatureCollection","features":[]})" : s.veil_geojson;
}

// ---- Offer -------------------------------------------------------------------------------------

double distance_nm(double lat, double lon, double lat2, double lon2) {
  // Longitude is scaled at the second point's latitude, so swapping the points can change the
  // result slightly.
  return geodesy::flat_distance_m(lat, lon, lat2, lon2, geodesy::lon_scale(lat2), geodesy::kNmPerDegree);
}

// Works out the offer anew from the map view, the boat and the installed cells. It must run after
// any of these change for the offer to follow.
void update_chart_offer(ChartsState& s, std::optional<BoatFix> boat) {
  // A running job withdraws the offer too. If the place still qualifies afterwards, it returns
  // under a new number.
  if (!s.folder || s.catalogue->empty() || s.installed_count == 0 || s.job) {
    s.offer.reset();
    return;
  }
  std::vector<InstalledChart> rows;
  for (const auto& c : s.installed_cells)
    if (c.installed) rows.push_back(*c.installed);
  struct Candidate {
    double lat, lon;
    const char* at;
    std::uint8_t mine;
  };
  auto near_dismissed = [&](double lat, double lon) {
    for (const auto& [dlat, dlon] : s.dismissed)
      if (distance_nm(lat, lon, dlat, dlon) < 25) return true;
    return false;
  };
  auto test = [&](double lat, double lon, const char* at) -> std::optional<Candidate> {
    // Longitude comes before latitude in this call, the reverse of the functions around it.
    auto [mine, other] = best_bands_at(*s.catalogue, rows, lon, lat);
    // Only a strictly higher band is worth offering: 5 against 3 is offered, 3 against 3 is not. A
    // place less than 25 nautical miles from a dismissed one is skipped.
    if (other > mine && !near_dismissed(lat, lon)) return Candidate{lat, lon, at, mine};
    return std::nullopt;
  };
  std::optional<Candidate> c;
  // The map's centre comes first, but only from zoom 9. The boat is tried when the map gives no
  // candidate.
  if (s.map_view && s.map_view->zoom >= 9) c = test(s.map_view->lat, s.map_view->lon, "map");
  if (!c && boat) c = test(boat->lat, boat->lon, "boat");
  if (!c) {
    s.offer.reset();
    return;
  }
  // Keeps the offer and its number through small movements. The distance runs from the place where
  // the offer was made, not from the last check, so two moves of 0.6 miles the same way add up to
  // 1.2 and renew it.
  if (s.offer && s.offer->at == c->at && distance_nm(s.offer->lat, s.offer->lon, c->lat, c->lon) < 1) return;
  ++s.offer_counter;
  // A band above 0 at the place sets some_installed, so 0 against 4 makes an offer with it false.
  s.offer = ChartOffer{s.offer_counter, c->lat, c->lon, c->at, c->mine > 0};
}

void charts_map_view(ChartsState& s, double lat, double lon, double zoom, std::optional<BoatFix> boat) {
  // A NaN or infinite value leaves the previous view and offer as they were.
  if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(zoom)) return;
  s.map_view = MapView{lat, lon, zoom};
  update_chart_offer(s, boat);
}

void charts_offer_dismiss(ChartsState& s) {
  if (!s.offer) return;
  // The place must be saved before the reset, which discards its coordinates. Saving it keeps the
  // next check from making the same offer again.
  s.dismissed.emplace_back(s.offer->lat, s.offer->lon);
  s.offer.reset();
}

}  // namespace navorin::charts
