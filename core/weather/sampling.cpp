// Sampling wind grids: bilinear in space, linear in time, best grid by run then resolution.
#include <algorithm>
#include <cmath>

#include "base/base.h"
#include "weather/weather.h"

namespace navorin::weather {

namespace {

// Metres per second in one knot, so dividing a wind in m/s by it gives knots.
constexpr double kKnot = 0.5144444444444445;

// True when the columns go exactly once round the globe, as 1440 columns of 0.25 degrees do. The
// tolerance allows for steps that a double can't hold exactly.
bool wraps_globe(const ForecastGrid& g) {
  return std::fabs(g.dlon * static_cast<double>(g.ni) - 360) < 1e-6;
}

// Turns a position into fractional column and row indices, or nothing when the grid doesn't cover
// it. bilinear reads field values at these indices, so the bounds are enforced here.
std::optional<std::pair<double, double>> locate(const ForecastGrid& g, double lat, double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
  std::optional<std::pair<double, double>> at;
  const double last_i = static_cast<double>(g.ni) - 1, last_j = static_cast<double>(g.nj) - 1;
  if (g.kind == GridKind::LatLon) {
    // dlat may be negative, for rows that run north to south, but a zero step gives no row to
    // solve for.
    if (!(g.dlon > 0) || g.dlat == 0) return std::nullopt;
    at = grid_index_of(g, lat, lon);
    if (!at) return std::nullopt;
    auto [fi, fj] = *at;
    // On a globe the gap between the last column and the first is covered too: with 360 columns,
    // 359.5 passes and bilinear blends columns 359 and 0. A regional grid ends at its last column.
    if (fi > last_i && !(wraps_globe(g) && fi < static_cast<double>(g.ni))) return std::nullopt;
    if (!(fj >= 0)) return std::nullopt;
  } else {
    // The projection's round trip puts a Lambert grid's edge nodes a hair outside the grid, so
    // the edges take a millionth of a cell more and the index is kept on the grid.
    constexpr double kEdge = 1e-6;
    at = grid_index_of(g, lat, lon);
    if (!at) return std::nullopt;
    auto& [fi, fj] = *at;
    // Written as a negated "inside" test so that a NaN index is refused as well.
    if (!(fi >= -kEdge && fj >= -kEdge && fi <= last_i + kEdge && fj <= last_j + kEdge)) return std::nullopt;
    fi = std::clamp(fi, 0.0, last_i);
    fj = std::clamp(fj, 0.0, last_j);
    return at;
  }
  if (!(at->second <= last_j)) return std::nullopt;
  return at;
}

// Blends the four nodes around (fi, fj) in one step. Missing wind at a corner refuses the whole
// sample, while missing gust only leaves the gust out.
std::optional<WindSample> bilinear(const ForecastGrid& g, const ForecastStep& s, double fi, double fj, bool with_gust) {
  double fi0 = std::floor(fi), fj0 = std::floor(fj);
  unsigned i0 = static_cast<unsigned>(fi0), j0 = static_cast<unsigned>(fj0);
  double a = fi - fi0, b = fj - fj0;
  // Past the last column a globe continues at column 0. Other grids repeat the last column, which
  // is harmless because the fraction there is 0 and the repeated node gets no weight.
  unsigned i1 = (g.kind == GridKind::LatLon && wraps_globe(g)) ? (i0 + 1) % g.ni : std::min(i0 + 1, g.ni - 1);
  unsigned j1 = std::min(j0 + 1, g.nj - 1);
  std::size_t k[4] = {static_cast<std::size_t>(j0) * g.ni + i0, static_cast<std::size_t>(j0) * g.ni + i1,
                      static_cast<std::size_t>(j1) * g.ni + i0, static_cast<std::size_t>(j1) * g.ni + i1};
  // Same corner order as k. For fi 2.25 and fj 5.5, a is 0.25 and b is 0.5, giving 0.375, 0.125,
  // 0.375 and 0.125, which add up to 1.
  double w[4] = {(1 - a) * (1 - b), a * (1 - b), (1 - a) * b, a * b};
  WindSample out;
  float u[4], v[4];
  if (!s.u.four(k, u) || !s.v.four(k, v)) return std::nullopt;
  for (int q = 0; q < 4; ++q) {
    if (!std::isfinite(u[q]) || !std::isfinite(v[q])) return std::nullopt;
    out.u += w[q] * u[q];
    out.v += w[q] * v[q];
  }
  float gu[4];
  if (with_gust && s.gust && s.gust->four(k, gu)) {
    double gust = 0;
    bool ok = true;
    for (int q = 0; q < 4 && ok; ++q) {
      if (!std::isfinite(gu[q])) ok = false;
      else gust += w[q] * gu[q];
    }
    if (ok) out.gust = gust;
  }
  return out;
}

}  // namespace

double round_half_away(double x) { return std::round(x); }

std::optional<WindSample> sample_grid(const ForecastGrid& g, double lat, double lon, double t, bool with_gust) {
  // An empty grid must stop here: bilinear takes a remainder by ni and subtracts 1 from unsigned
  // counts.
  if (g.ni < 1 || g.nj < 1) return std::nullopt;
  auto at = locate(g, lat, lon);
  if (!at || !std::isfinite(t)) return std::nullopt;
  const auto& st = g.steps;
  if (st.empty()) return std::nullopt;
  std::size_t a = 0;
  double w = 0;
  if (st.size() == 1) {
    // A lone step has nothing to interpolate with, so it stands for the 90 minutes on either side
    // of its time.
    if (!(std::fabs(t - st[0].time) <= 5400)) return std::nullopt;
  } else {
    bool found = false;
    // Relies on steps in ascending time. A time equal to an inner step matches the earlier
    // interval first, with weight 1. Times outside the first and last step are refused, never
    // extrapolated.
    for (std::size_t q = 0; q + 1 < st.size(); ++q)
      if (st[q].time <= t && t <= st[q + 1].time) {
        a = q;
        double d = st[q + 1].time - st[q].time;
        // With steps at 0 and 3600, t = 900 gives 0.25. Two steps of equal time give 0 instead of
        // a division by zero.
        w = d > 0 ? (t - st[q].time) / d : 0;
        found = true;
        break;
      }
    if (!found) return std::nullopt;
  }
  auto sa = bilinear(g, st[a], at->first, at->second, with_gust);
  // Weight 0 must return here: a grid with one step has no st[a + 1]. It also lets an exact step
  // time answer when the next step has missing values.
  if (!sa || w == 0) return sa;
  auto sb = bilinear(g, st[a + 1], at->first, at->second, with_gust);
  if (!sb) return std::nullopt;
  WindSample r;
  r.u = sa->u + (sb->u - sa->u) * w;
  r.v = sa->v + (sb->v - sa->v) * w;
  if (sa->gust && sb->gust) r.gust = *sa->gust + (*sb->gust - *sa->gust) * w;
  return r;
}

// A rank where higher means finer. better compares it and resolution_label names it, so the three
// must change together. The sign of dlat only tells the row direction, hence fabs.
int grid_resolution(const ForecastGrid& g) {
  if (g.kind == GridKind::Lambert) return 2;
  return std::fabs(g.dlat) > 0.5 ? 0 : 1;
}

const char* resolution_label(int index) { return index == 2 ? "3 km" : index == 1 ? "25 km" : "100 km"; }

namespace {
bool passes(const ForecastGrid& g, int filter) {
  if (filter == GfsOnly) return g.kind == GridKind::LatLon;
  if (filter == HrrrOnly) return g.kind == GridKind::Lambert;
  return true;
}
// A newer run wins whatever its resolution, and resolution only settles equal runs. With both
// equal the later grid in the list replaces the earlier one.
bool better(std::int64_t run, int res, const ChosenSample& c) {
  return run > c.run || (run == c.run && res >= c.resolution);
}
}  // namespace

std::optional<ChosenSample> sample_wind(const GridList& grids, int filter, double lat, double lon, double t,
                                        bool with_gust) {
  std::optional<ChosenSample> best;
  for (const auto& g : grids) {
    if (!g || !passes(*g, filter)) continue;
    auto s = sample_grid(*g, lat, lon, t, with_gust);
    // A grid that can't answer for this place and time is passed over, so an older or coarser one
    // can still fill in.
    if (!s) continue;
    int res = grid_resolution(*g);
    if (!best || better(g->run, res, *best)) best = ChosenSample{*s, g->run, res};
  }
  return best;
}

double wind_speed_knots(double u, double v) { return std::hypot(u, v) / kKnot; }
// u and v tell where the air goes, so both are negated to get where it comes from. Passing east
// before north makes the angle run clockwise from north: u = -10, v = 0 gives 90.
double wind_from_deg(double u, double v) { return lon_offset(std::atan2(-u, -v) * 57.29577951308232); }

Box grid_box(const ForecastGrid& g) {
  if (g.kind == GridKind::LatLon) {
    double last = g.lat0 + g.dlat * (static_cast<double>(g.nj) - 1);
    Box b{0, std::min(last, g.lat0), 0, std::max(last, g.lat0)};
    // The edges are written as -180 and 180 because box_width reads two equal edges as width 0.
    if (wraps_globe(g)) {
      b.west = -180;
      b.east = 180;
    } else {
      b.west = wrap_lon(g.lon0);
      b.east = wrap_lon(g.lon0 + g.dlon * (static_cast<double>(g.ni) - 1));
    }
    return b;
  }
  // A Lambert grid's sides are curved in latitude and longitude, so each is walked at 17 points
  // and the box is drawn from the innermost values, inside the sides.
  const double li = static_cast<double>(g.ni) - 1, lj = static_cast<double>(g.nj) - 1;
  struct Edge {
    double sum_lat = 0, sum_lon = 0, min_lat = 1e300, max_lat = -1e300, min_lon = 1e300, max_lon = -1e300;
    int n = 0;
    double mean_lat() const { return sum_lat / std::max(n, 1); }
    double mean_lon() const { return sum_lon / std::max(n, 1); }
  };
  auto walk = [&](double i0, double j0, double i1, double j1) {
    Edge e;
    for (int k = 0; k <= 16; ++k) {
      double f = k / 16.0;
      auto p = grid_position(g, i0 + (i1 - i0) * f, j0 + (j1 - j0) * f);
      if (!p) continue;
      ++e.n;
      e.sum_lat += p->first;
      e.sum_lon += p->second;
      e.min_lat = std::min(e.min_lat, p->first);
      e.max_lat = std::max(e.max_lat, p->first);
      e.min_lon = std::min(e.min_lon, p->second);
      e.max_lon = std::max(e.max_lon, p->second);
    }
    return e;
  };
  Edge first_row = walk(0, 0, li, 0), last_row = walk(0, lj, li, lj);
  Edge first_col = walk(0, 0, 0, lj), last_col = walk(li, 0, li, lj);
  // Rows and columns may be stored in either direction, so the mean position decides which side is
  // which. The opposite side is then found by address, so these must stay references to the walked
  // edges.
  const Edge& south = last_row.mean_lat() < first_row.mean_lat() ? last_row : first_row;
  const Edge& north = &south == &first_row ? last_row : first_row;
  const Edge& west = last_col.mean_lon() < first_col.mean_lon() ? last_col : first_col;
  const Edge& east = &west == &first_col ? last_col : first_col;
  return Box{wrap_lon(west.max_lon), south.max_lat, wrap_lon(east.min_lon), north.min_lat};
}

double box_width(const Box& b) {
  double w = lon_offset(b.east - b.west);
  // Edges a full turn apart, such as 10 and 370, also come out as 0 but mean the whole globe.
  if (w == 0 && b.west != b.east) return 360;
  return w;
}

bool boxes_overlap(const Box& g, const Box& v) {
  // Touching edges count as overlap. In longitude, one box's west edge must lie within the other,
  // which also holds across the antimeridian: 170 to -170 is 20 wide and -175 lies 15 into it.
  return g.south <= v.north && g.north >= v.south &&
         (lon_offset(g.west - v.west) <= box_width(v) || lon_offset(v.west - g.west) <= box_width(g));
}

WindLattice sample_wind_lattice(const GridList& grids, int filter, const Box& area, double t, double lat_step,
                                double lon_step, std::size_t limit) {
  WindLattice out;
  for (double x : {area.west, area.south, area.east, area.north, lat_step, lon_step})
    if (!std::isfinite(x)) return out;
  if (!(lat_step > 0) || !(lon_step > 0)) return out;
  std::vector<const ForecastGrid*> cands;
  // The raw pointers borrow from grids, which outlives them. Filtering once here spares every
  // lattice point the grids that can't reach the area.
  for (const auto& g : grids)
    if (g && passes(*g, filter) && boxes_overlap(grid_box(*g), area)) cands.push_back(g.get());
  const double width = box_width(area);
  // Rows and columns sit on multiples of the steps, not on the area's corner: south 3, north 10
  // and step 4 give rows at 4 and 8.
  const double r0 = std::ceil(area.south / lat_step), r1 = std::floor(area.north / lat_step);
  const double c0 = std::ceil(area.west / lon_step), cols = std::floor(width / lon_step);
  for (double r = r0; r <= r1 && out.samples.size() < limit; ++r) {
    double lat = lat_step * r + 0.0;  // no negative zero
    for (double c = 0; c <= cols && out.samples.size() < limit; ++c) {
      double lon = wrap_lon(lon_step * (c0 + c));
      // Rounding the first column up can push the last one past the east edge. West 3, width 10
      // and step 5 give 5, 10 and 15, and 15 is dropped as 12 from the west edge.
      if (!(lon_offset(lon - area.west) <= width)) continue;
      std::optional<ChosenSample> best;
      for (const ForecastGrid* g : cands) {
        auto s = sample_grid(*g, lat, lon, t);
        if (!s) continue;
        int res = grid_resolution(*g);
        if (!best || better(g->run, res, *best)) best = ChosenSample{*s, g->run, res};
      }
      if (!best) continue;
      // A missing gust is stored as false with 0, so the 0 must not be read as a calm gust.
      out.samples.push_back(LatticeSample{best->sample.gust.has_value(), best->sample.gust.value_or(0), best->sample.u,
                                          best->sample.v, lat, lon});
      auto res = static_cast<std::uint8_t>(best->resolution);
      if (std::find(out.resolutions.begin(), out.resolutions.end(), res) == out.resolutions.end())
        out.resolutions.push_back(res);
      if (!out.found || best->run < out.oldest_run) out.oldest_run = best->run;
      out.found = true;
    }
  }
  std::sort(out.resolutions.begin(), out.resolutions.end());
  return out;
}

std::optional<std::string> wind_along_sample(const GridList& grids, int filter, const RoutePoint& p) {
  auto s = sample_wind(grids, filter, p.lat, p.lon, p.t);
  if (!s) return std::nullopt;
  const auto& w = s->sample;
  std::string o = "{\"t\":";
  append_json_number(o, p.t);
  o += ",\"kn\":";
  append_json_number(o, std::round(wind_speed_knots(w.u, w.v) * 10) / 10);
  o += ",\"from\":";
  // Rounded after the wrap, so 359.6 is written as 360, not 0.
  append_json_number(o, std::round(wind_from_deg(w.u, w.v)));
  o += ",\"gust\":";
  if (w.gust) append_json_number(o, std::round(*w.gust / kKnot * 10) / 10);
  else o += "null";
  o += ",\"heading\":";
  if (p.heading && std::isfinite(*p.heading)) append_json_number(o, std::round(*p.heading));
  else o += "null";
  o += '}';
  return o;
}

}  // namespace navorin::weather
