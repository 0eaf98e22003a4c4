// The catalogue's cells of a chart area, compared with the installed ones.
#include <algorithm>
#include <cmath>

#include "charts/charts.h"

namespace navorin::charts {

std::string_view state_name(CellState s) {
  switch (s) {
    case CellState::current: return "current";
    case CellState::update: return "update";
    case CellState::missing: return "missing";
    case CellState::withdrawn: return "withdrawn";
  }
  return "current";
}

int state_rank(CellState s) {
  switch (s) {
    case CellState::current: return 0;
    case CellState::missing: return 1;
    case CellState::update: return 2;
    case CellState::withdrawn: return 3;
  }
  return 0;
}

namespace {

bool inside(const Point& p, const Area& a) {
  return p[0] >= a.west && p[0] <= a.east && p[1] >= a.south && p[1] <= a.north;
}

// Liang–Barsky: does the closed segment meet the closed rectangle?
bool segment_meets(const Point& a, const Point& b, const Area& r) {
  double t0 = 0, t1 = 1;
  double dx = b[0] - a[0], dy = b[1] - a[1];
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  return clip(-dx, a[0] - r.west) && clip(dx, r.east - a[0]) && clip(-dy, a[1] - r.south) &&
         clip(dy, r.north - a[1]) && t0 <= t1;
}

bool box_overlaps(const Ring& ring, const Area& area) {
  if (ring.empty()) return false;
  double w = ring[0][0], e = w, s = ring[0][1], n = s;
  for (const Point& p : ring) {
    w = std::min(w, p[0]), e = std::max(e, p[0]);
    s = std::min(s, p[1]), n = std::max(n, p[1]);
  }
  return !(w > area.east || e < area.west || s > area.north || n < area.south);
}

bool line_meets_area(const Ring& ring, const Area& area) {
  for (const Point& p : ring)
    if (inside(p, area)) return true;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    if (segment_meets(ring[i], ring[i + 1], area)) return true;
  return false;
}

// An area that no part of the ring's line reaches lies wholly inside or wholly outside it.
bool ring_holds_area(const Ring& ring, const Area& area) {
  return ring.size() > 2 && !line_meets_area(ring, area) &&
         ring_holds_point(ring, (area.west + area.east) / 2, (area.south + area.north) / 2);
}

}  // namespace

// Even-odd crossing rule over the stored points (the closing point makes the last pair).
bool ring_holds_point(const Ring& ring, double lon, double lat) {
  bool in = false;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    const Point &a = ring[i], &b = ring[i + 1];
    if ((lat < a[1]) != (lat < b[1]) && lon < a[0] + (lat - a[1]) * (b[0] - a[0]) / (b[1] - a[1])) in = !in;
  }
  return in;
}

bool ring_meets_area(const Ring& ring, const Area& area) {
  if (!box_overlaps(ring, area)) return false;
  // A view inside a cell's outline shows that cell, though no ring line is in view.
  return line_meets_area(ring, area) || ring_holds_area(ring, area);
}

bool removed_with_area(const CatalogueEntry& e, const Area& area) {
  auto c = coverage_centre(e);
  if (c && inside(*c, area)) return true;
  // Zoomed in within a chart, its outline's middle is off screen but the chart is all there is.
  return std::any_of(e.coverage.begin(), e.coverage.end(),
                     [&](const Ring& r) { return box_overlaps(r, area) && ring_holds_area(r, area); });
}

std::vector<CellStatus> cells_in_area(const std::shared_ptr<const Catalogue>& catalogue,
                                      const std::vector<InstalledChart>& installed, const Area& area) {
  std::vector<CellStatus> out;
  if (!catalogue) return out;
  for (const CatalogueEntry& e : *catalogue) {
    const InstalledChart* row = nullptr;
    for (const auto& r : installed)
      if (r.source == e.source && r.name == e.name) {
        row = &r;
        break;
      }
    CellState st;
    if (row) {
      if (e.withdrawn)
        st = CellState::withdrawn;
      else if (row->edition < e.edition || (row->edition == e.edition && row->update_no < e.update_no))
        st = CellState::update;
      else
        st = CellState::current;
    } else {
      if (e.withdrawn) continue;
      st = CellState::missing;
    }
    bool keep = st == CellState::withdrawn;
    if (!keep)
      keep = std::any_of(e.coverage.begin(), e.coverage.end(), [&](const Ring& r) { return ring_meets_area(r, area); });
    if (!keep) continue;
    CellStatus cs;
    cs.entry = &e;
    cs.catalogue = catalogue;
    if (row) cs.installed = *row;
    cs.status = st;
    out.push_back(std::move(cs));
  }
  std::stable_sort(out.begin(), out.end(), [](const CellStatus& a, const CellStatus& b) {
    if (a.entry->band != b.entry->band) return a.entry->band < b.entry->band;
    return a.entry->name < b.entry->name;
  });
  return out;
}

std::optional<Point> coverage_centre(const CatalogueEntry& e) {
  std::vector<double> lons;
  double s = 0, n = 0;
  for (const Ring& r : e.coverage)
    for (const Point& p : r) {
      if (lons.empty()) s = n = p[1];
      lons.push_back(p[0]);
      s = std::min(s, p[1]), n = std::max(n, p[1]);
    }
  if (lons.empty()) return std::nullopt;
  return Point{middle_longitude(lons), (s + n) / 2};
}

double middle_longitude(std::vector<double> lons) {
  if (lons.empty()) return 0;
  std::sort(lons.begin(), lons.end());
  // The box leaves out the widest stretch of longitudes without a point. That is the one
  // across 180° for all but a cell that lies across 180° itself: its box runs from west to
  // east through 180° (west > east) and its middle is near 180°, not near 0°.
  double west = lons.front(), east = lons.back(), widest = lons.front() + 360 - lons.back();
  for (std::size_t i = 0; i + 1 < lons.size(); ++i)
    if (lons[i + 1] - lons[i] > widest) {
      widest = lons[i + 1] - lons[i];
      west = lons[i + 1];
      east = lons[i];
    }
  if (west <= east) return (west + east) / 2;
  double c = (west + east + 360) / 2;
  return c > 180 ? c - 360 : c;
}

std::vector<std::string> installed_names_in_area(const std::optional<Area>& area, const std::vector<CellStatus>& cells) {
  std::vector<std::string> out;
  if (!area) return out;
  for (const CellStatus& c : cells) {
    if (c.installed && removed_with_area(*c.entry, *area)) out.push_back(c.entry->name);
  }
  return out;
}

}  // namespace navorin::charts
