// Forecast areas: the download box of each model, whole-degree coverage, obsolete grids.
#include <algorithm>
#include <cmath>

#include "weather/weather.h"

namespace navorin::weather {

namespace {
bool finite4(const Box& b) {
  return std::isfinite(b.west) && std::isfinite(b.south) && std::isfinite(b.east) && std::isfinite(b.north);
}
double clamp(double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; }
}  // namespace

std::optional<Box> gfs_whole_area(const Box& v) {
  if (!finite4(v) || v.south > v.north) return std::nullopt;
  // Half the view's own size is added on each side, so the box is about twice as wide and tall: 10
  // to 12 becomes 9 to 13.
  double w = box_width(v), g = (v.north - v.south) / 2;
  Box b{0, std::max(std::floor(v.south - g), -90.0), 0, std::min(std::ceil(v.north + g), 90.0)};
  // Rounding outwards adds less than 2 degrees, so below 358 the wrapped west and east edges can't
  // meet; from 358 on the whole circle is taken.
  if (2 * w >= 358) {
    b.west = -180;
    b.east = 180;
  } else {
    b.west = wrap_lon(std::floor(v.west - w / 2));
    b.east = wrap_lon(std::ceil(v.east + w / 2));
  }
  return b;
}

std::optional<Box> gfs_quarter_area(const Box& v) {
  if (!finite4(v) || std::fabs(v.north) > 90 || std::fabs(v.south) > 90 || v.south > v.north) return std::nullopt;
  // The box spans 1.4 times the view, held between 4 and 40 degrees. The centre is the west edge
  // plus half the width, because averaging 179 and -179 would give 0, on the far side of the
  // globe.
  double w = box_width(v), c = v.west + w / 2, h = clamp(w * 1.4, 4, 40) / 2;
  double west = wrap_lon(std::floor((c - h) * 4) * 0.25), east = wrap_lon(std::ceil((c + h) * 4) * 0.25);
  double m = (v.south + v.north) / 2, k = clamp((v.north - v.south) * 1.4, 4, 40) / 2;
  double south = std::max(std::floor((m - k) * 4) * 0.25, -90.0), north = std::min(std::ceil((m + k) * 4) * 0.25, 90.0);
  return Box{wrap_lon(std::floor(west)), std::max(std::floor(south), -90.0), wrap_lon(std::ceil(east)),
             std::min(std::ceil(north), 90.0)};
}

std::optional<Box> hrrr_area(const Box& v) {
  if (!finite4(v) || v.west > v.east || v.south > v.north) return std::nullopt;
  if (v.east - v.west > 5 || v.north - v.south > 5) return std::nullopt;
  double g = wrap_lon(v.west);
  Box b{std::max(std::floor(g - 0.5), -134.0), std::max(std::floor(v.south - 0.5), 21.0),
        std::min(std::ceil((v.east - v.west) + g + 0.5), -61.0), std::min(std::ceil(v.north + 0.5), 53.0)};
  // A view outside the fixed limits leaves nothing after clipping: longitudes 0 to 1 give west -1
  // and east -61.
  if (!(b.east > b.west && b.north > b.south)) return std::nullopt;
  return b;
}

std::vector<DegreeCell> degree_cells(const Box& b) {
  std::vector<DegreeCell> out;
  if (!finite4(b)) return out;
  double width = lon_offset(b.east - b.west);
  // A full circle has width 0 after wrapping; differing edges tell it from an empty box.
  long n = (width == 0 && b.west != b.east) ? 360 : std::lround(width);
  if (n <= 0) return out;
  const long w0 = static_cast<long>(std::floor(b.west));
  for (long r = static_cast<long>(std::floor(b.south)); r <= static_cast<long>(std::ceil(b.north)) - 1; ++r)
    for (long k = 0; k < n; ++k) {
      long lon = ((w0 + k + 180) % 360 + 360) % 360 - 180;
      out.push_back({static_cast<int>(r), static_cast<int>(lon)});
    }
  return out;
}

bool cell_covered(const DegreeCell& c, const Box& b) {
  constexpr double e = 1e-6;
  if (!(c.lat >= b.south - e && c.lat + 1 <= b.north + e)) return false;
  double o = lon_offset(c.lon - b.west);
  // A cell edge a hair west of the box has an offset just under 360; this turns it into a small
  // negative one that the tolerance accepts.
  if (o > 359.999999) o -= 360;
  if (!(o >= -e)) return false;
  double width = lon_offset(b.east - b.west);
  if (width == 0 && b.west != b.east) width = 360.000001;
  return o + 1 <= width + e;
}

// Finds the cells of the area that no grid of this run and resolution covers, and returns one box
// around them all, which can enclose covered cells too. Returns nothing when no cell is missing.
std::optional<Box> missing_area(const GridList& grids, std::int64_t run, const Box& area, int resolution) {
  std::vector<Box> covering;
  for (const auto& g : grids)
    if (g && g->run == run && grid_resolution(*g) == resolution) covering.push_back(grid_box(*g));
  bool any = false;
  double omin = 0, omax = 0;
  int rmin = 0, rmax = 0;
  for (const auto& c : degree_cells(area)) {
    if (std::any_of(covering.begin(), covering.end(), [&](const Box& b) { return cell_covered(c, b); })) continue;
    // Offsets from the area's west edge keep growing across the 180th meridian, where plain
    // longitudes would jump.
    double o = lon_offset(c.lon - area.west);
    if (!any) {
      omin = omax = o;
      rmin = rmax = c.lat;
      any = true;
    }
    omin = std::min(omin, o);
    omax = std::max(omax, o);
    rmin = std::min(rmin, c.lat);
    rmax = std::max(rmax, c.lat);
  }
  if (!any) return std::nullopt;
  return Box{wrap_lon(area.west + omin), static_cast<double>(rmin), wrap_lon(area.west + omax + 1),
             static_cast<double>(rmax + 1)};
}

// A grid is obsolete when it is null, has no steps, ends before the cutoff, or when newer grids of
// the same resolution together cover its cells, each cell lying wholly inside one of them.
bool grid_obsolete(const GridList& grids, std::size_t index, double cutoff) {
  const auto& g = grids[index];
  if (!g || g->steps.empty() || g->steps.back().time < cutoff) return true;
  int res = grid_resolution(*g);
  std::vector<Box> newer;
  for (const auto& o : grids)
    if (o && o != g && o->run > g->run && grid_resolution(*o) == res) newer.push_back(grid_box(*o));
  if (newer.empty()) return false;
  for (const auto& c : degree_cells(grid_box(*g)))
    if (std::none_of(newer.begin(), newer.end(), [&](const Box& b) { return cell_covered(c, b); })) return false;
  return true;
}

// Indexes come highest first, so erasing in that order doesn't shift those still to go.
std::vector<std::size_t> obsolete_grids(const GridList& grids, double cutoff) {
  std::vector<std::size_t> out;
  for (std::size_t k = grids.size(); k-- > 0;)
    if (grid_obsolete(grids, k, cutoff)) out.push_back(k);
  return out;
}

// A run counts as due 5 hours after its start, and runs start 6 hours apart: at 05:00 UTC the
// midnight run is due, one second earlier still that of 18:00.
std::int64_t due_run_time(double t) {
  auto s = static_cast<std::int64_t>(std::floor(t)) - 18000;
  std::int64_t q = s / 21600;
  if (s % 21600 != 0 && s < 0) --q;
  return q * 21600;
}

// Moving the clock 2 hours ahead makes an HRRR run due 3 hours after its start instead of 5.
std::int64_t due_run_for_model(bool hrrr, double t) { return hrrr ? due_run_time(t + 7200) : due_run_time(t); }

}  // namespace navorin::weather
