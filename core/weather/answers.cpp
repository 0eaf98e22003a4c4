// Wind answers: the wind at a point, a view's barbs and speed raster, the weather section.
#include <algorithm>
#include <cmath>

#include "base/base.h"
#include "weather/weather.h"

namespace navorin::weather {

namespace {
// Metres per second in one knot; gusts arrive in metres per second and are divided by this.
constexpr double kKnot = 0.5144444444444445;
// At this latitude Mercator y reaches pi, so a map cut off here is as tall as it is wide; nearer
// the poles y grows without bound.
constexpr double kMercatorLimit = 85.05112877980659;

void num(std::string& o, double v) { append_json_number(o, v); }
}  // namespace

std::pair<double, double> barb_steps(const Box& box, double zoom) {
  const double c = std::exp2(zoom) * 512 / 360 * 0.25;
  const double m0 = (box.south + box.north) / 2 * 0.017453292519943295;
  // Mercator stretches latitude by 1 / cos; the floor of 0.05 holds the stretch to 20 near the
  // poles.
  const double p = c / std::max(std::cos(m0), 0.05);
  const double q = std::min(c, p);
  double f = 1;
  while (q * f < 60 && f < 1024) f *= 2;
  double u = 1, v = 1;
  while (u <= 4095 && c / (2 * u) >= 60) u *= 2;
  while (v <= 4095 && p / (2 * v) >= 60) v *= 2;
  // Only the quarter-degree base is refined per axis. Once the step has been doubled, both axes
  // share it.
  if (f == 1) return {0.25 / v, 0.25 / u};
  return {f * 0.25, f * 0.25};
}

Barbs wind_barbs_geojson(const GridList& grids, int filter, const Box& box, double zoom, double t) {
  auto [lat_step, lon_step] = barb_steps(box, zoom);
  WindLattice l = sample_wind_lattice(grids, filter, box, t, lat_step, lon_step, 1500);
  Barbs out;
  out.found = l.found;
  out.oldest_run = l.oldest_run;
  out.resolutions = l.resolutions;
  out.count = l.samples.size();
  std::string& o = out.geojson;
  o = "{\"features\":[";
  for (std::size_t k = 0; k < l.samples.size(); ++k) {
    const auto& s = l.samples[k];
    double kn = wind_speed_knots(s.u, s.v);
    // Below 3 knots is calm, class 0; from there on the nearest 5, up to 100: 7.4 gives 5, 7.51
    // gives 10 and 120 gives 100.
    int b = kn < 3 ? 0 : static_cast<int>(std::clamp(std::round(kn / 5) * 5, 5.0, 100.0));
    if (k) o += ',';
    o += "{\"geometry\":{\"coordinates\":[";
    num(o, s.lon);
    o += ',';
    num(o, s.lat);
    o += "],\"type\":\"Point\"},\"properties\":{\"b\":" + std::to_string(b) + ",\"from\":";
    num(o, std::round(wind_from_deg(s.u, s.v)));
    o += ",\"gust\":";
    if (s.has_gust) num(o, std::round(s.gust / kKnot));
    else o += "null";
    o += ",\"kn\":";
    num(o, std::round(kn * 10) / 10);
    o += ",\"s\":";
    o += s.lat < 0 ? "true" : "false";
    o += "},\"type\":\"Feature\"}";
  }
  o += "],\"type\":\"FeatureCollection\"}";
  return out;
}

std::optional<WindSpeedsGrid> wind_speeds_grid(const GridList& grids, int filter, const Box& box, double zoom,
                                               double t) {
  // Written as a negated test so that a NaN edge is refused too.
  if (!(box.east - box.west <= 360) || grids.empty()) return std::nullopt;
  const double s = std::max(box.south, -kMercatorLimit), n = std::min(box.north, kMercatorLimit);
  // A box across the 180th meridian must have its east edge beyond 180, as in 179 to 181; one
  // given as 179 to -179 has a negative width and gets no raster.
  if (!(box.east - box.west > 0 && s < n) || !std::isfinite(zoom)) return std::nullopt;
  auto y = [](double phi) { return std::log(std::tan(phi * M_PI / 360 + M_PI / 4)); };
  const double world = std::exp2(zoom) * 512;
  const double width = (box.east - box.west) / 360 * world, height = (y(n) - y(s)) / (2 * M_PI) * world;
  // One cell for each 6 pixels, between 2 and 320 a side, which bounds the work at 102400 samples.
  auto cells_of = [](double px) { return static_cast<unsigned>(std::clamp(std::ceil(px / 6), 2.0, 320.0)); };
  WindSpeedsGrid g;
  g.cols = cells_of(width);
  g.rows = cells_of(height);
  g.box = {box.west, s, box.east, n};
  g.cells.resize(static_cast<std::size_t>(g.cols) * g.rows * 2);
  bool any = false;
  const double yn = y(n), ys = y(s);
  std::size_t at = 0;
  for (unsigned i = 0; i < g.rows; ++i) {
    // Rows run from north to south at even steps of Mercator y, not of latitude, so the raster
    // fits a Mercator map without warping. Each sample is taken at the cell's centre.
    double yc = yn - (yn - ys) * (i + 0.5) / g.rows;
    double lat = (2 * std::atan(std::exp(yc)) - M_PI / 2) * 57.29577951308232;
    for (unsigned k = 0; k < g.cols; ++k) {
      double lon = wrap_lon(box.west + (box.east - box.west) * (k + 0.5) / g.cols);
      std::uint16_t cell = 65535;
      if (auto c = sample_wind(grids, filter, lat, lon, t, false)) {
        double kn = wind_speed_knots(c->sample.u, c->sample.v);
        if (std::isfinite(kn)) {
          // Hundredths of a knot, so 7.125 knots is stored as 713. The cap of 65534 keeps 65535
          // free as the mark for no wind.
          cell = static_cast<std::uint16_t>(std::clamp(std::round(kn * 100), 0.0, 65534.0));
          any = true;
        }
      }
      g.cells[at++] = static_cast<char>(cell & 0xff);
      g.cells[at++] = static_cast<char>(cell >> 8);
    }
  }
  if (!any) return std::nullopt;
  return g;
}

// Each name appears at most once, HRRR first, whatever the order or repeats in the input.
std::vector<std::string> shown_model_names(const std::vector<std::uint8_t>& resolutions) {
  std::vector<std::string> out;
  bool hrrr = std::count(resolutions.begin(), resolutions.end(), 2) > 0;
  bool gfs = std::any_of(resolutions.begin(), resolutions.end(), [](std::uint8_t r) { return r < 2; });
  if (hrrr) out.push_back("HRRR");
  if (gfs) out.push_back("GFS");
  return out;
}

std::optional<std::string> wind_answer_json(const GridList& grids, int filter, std::uint64_t seq, double lat,
                                            double lon, double t) {
  auto c = sample_wind(grids, filter, lat, lon, t);
  if (!c) return std::nullopt;
  const auto& w = c->sample;
  std::string o = "{\"seq\":" + std::to_string(seq) + ",\"lat\":";
  num(o, lat);
  o += ",\"lon\":";
  num(o, lon);
  o += ",\"at\":";
  num(o, t);
  o += ",\"kn\":";
  num(o, std::round(wind_speed_knots(w.u, w.v) * 10) / 10);
  o += ",\"from_deg\":";
  num(o, std::round(wind_from_deg(w.u, w.v)));
  o += ",\"gust_kn\":";
  if (w.gust) num(o, std::round(*w.gust / kKnot * 10) / 10);
  else o += "null";
  o += ",\"made_unix\":";
  num(o, static_cast<double>(c->run));
  o += ",\"model\":";
  o += c->resolution == 2 ? "\"HRRR\"" : "\"GFS\"";
  o += ",\"resolution\":";
  append_json_string(o, resolution_label(c->resolution));
  o += '}';
  return o;
}

std::pair<std::string, std::size_t> wind_along_json(const GridList& grids, int filter,
                                                    const std::vector<RoutePoint>& points) {
  std::string o = "[";
  std::size_t n = 0;
  for (const auto& p : points)
    if (auto s = wind_along_sample(grids, filter, p)) {
      // Counts only the points that gave text, so a skipped first point leaves no stray comma.
      if (n++) o += ',';
      o += *s;
    }
  return {o + "]", n};
}

std::string weather_section_json(const WeatherStore& w) {
  auto pair = [](std::string& o, const std::optional<std::pair<std::size_t, std::size_t>>& p) {
    if (p) o += "[" + std::to_string(p->first) + "," + std::to_string(p->second) + "]";
    else o += "null";
  };
  // The forecast text goes in unescaped and must already be a complete JSON value, such as null;
  // the other texts are escaped as strings.
  std::string o = "{\"forecast\":" + w.forecast + ",\"downloading\":";
  pair(o, w.downloading);
  o += ",\"downloading_model\":";
  if (w.downloading_model) append_json_string(o, *w.downloading_model);
  else o += "null";
  o += ",\"downloading_part\":";
  pair(o, w.downloading_part);
  o += ",\"error\":";
  if (w.error) append_json_string(o, *w.error);
  else o += "null";
  o += ",\"detail\":";
  if (w.detail) append_json_string(o, *w.detail);
  else o += "null";
  o += ",\"failure\":";
  if (w.failure) append_json_string(o, *w.failure);
  else o += "null";
  o += ",\"shown_made_unix\":";
  if (w.shown_made_unix) num(o, static_cast<double>(*w.shown_made_unix));
  else o += "null";
  o += ",\"newer_likely\":";
  o += w.newer_likely ? "true" : "false";
  o += std::string(",\"offline\":") + (w.offline ? "true" : "false") + ",\"zoom_in\":" + (w.zoom_in ? "true" : "false") +
       ",\"busy\":" + (w.busy ? "true" : "false") + ",\"shown_models\":[";
  for (std::size_t k = 0; k < w.shown_models.size(); ++k) {
    if (k) o += ',';
    append_json_string(o, w.shown_models[k]);
  }
  return o + "]}";
}

}  // namespace navorin::weather
