// Reading GRIB2 forecast files into wind grids. The file is walked message by message on
// its headers alone, and every size is checked before the decoder unpacks anything.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "weather/weather.h"

namespace navorin::weather {

namespace {

// Multiplying by this turns radians into degrees, and by the next constant degrees into radians.
// Grid corners are kept in degrees, but the cone's lov and all the trigonometry here are in
// radians.
constexpr double kDeg = 57.29577951308232;
constexpr double kRad = 0.017453292519943295;

// fmod keeps the sign of x, so -10 with m = 360 comes back as -10 and is lifted to 350. m must be
// positive.
double rem_pos(double x, double m) {
  double r = std::fmod(x, m);
  if (r < 0) r += m;
  return r + 0.0;  // no negative zero
}

GribError damaged(std::string why) { return GribError{GribErrorKind::Damaged, std::move(why)}; }

// Big-endian, as GRIB stores its numbers: the bytes 00 00 01 2C give 300. The caller must have
// checked that n bytes exist at that place, and n may be at most 8. Without the cast to unsigned
// char, a byte from 0x80 up could be sign-extended and spoil the higher bits.
std::uint64_t be(std::string_view b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

// The chain of messages; the number of messages on success. The decoder is told of each
// message checked.
std::variant<std::size_t, GribError> walk(std::string_view b, GribDecoder& dec) {
  if (b.size() > kGribFileLimit) return GribError{GribErrorKind::TooBig, {}};
  // Tested apart from the loop so that a file of another kind is told from a GRIB file with
  // something wrong after its first message.
  if (b.size() < 4 || b.substr(0, 4) != "GRIB") return GribError{GribErrorKind::NotGrib, {}};
  std::size_t p = 0, count = 0;
  while (p < b.size()) {
    // After a message, zero bytes and white space are accepted as padding, but only up to the end
    // of the file: another message behind padding counts as damage.
    if (b.size() - p < 4 || b.substr(p, 4) != "GRIB") {
      for (std::size_t q = p; q < b.size(); ++q) {
        char c = b[q];
        if (c != 0 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ')
          return damaged("something that isn't GRIB follows a message");
      }
      break;
    }
    // The edition is byte 7 in both editions, so it is read before the length, which GRIB1 lays
    // out differently.
    if (b.size() <= p + 7) return damaged("an unknown GRIB edition");
    int edition = static_cast<unsigned char>(b[p + 7]);
    if (edition == 1) return GribError{GribErrorKind::OlderGrib, {}};
    if (edition != 2) return damaged("an unknown GRIB edition");
    if (b.size() < p + 16) return damaged("a message is cut short");
    std::uint64_t len = be(b, p + 8, 8);
    // The least length is 20: the 16-byte header and the closing "7777". Comparing with what is
    // left, rather than adding to p, means a huge length can't overflow, and p always moves
    // forward.
    if (len < 20 || len > b.size() - p) return damaged("a message is longer than the file");
    std::size_t end = p + static_cast<std::size_t>(len);
    if (b.substr(end - 4, 4) != "7777") return damaged("a message doesn't end as GRIB does");
    // Sections fill the space between the header and "7777" exactly. Each begins with its own
    // length in 4 bytes, followed by its number, so anything under 5 is refused; a length of 0
    // would otherwise keep this loop in place forever.
    for (std::size_t s = p + 16; s < end - 4;) {
      if (end - 4 - s < 4) return damaged("a section is longer than its message");
      std::uint64_t sl = be(b, s, 4);
      if (sl < 5 || sl > end - 4 - s) return damaged("a section is longer than its message");
      s += static_cast<std::size_t>(sl);
    }
    // Told only once the whole message has passed. If a later message fails, the decoder has still
    // been told of the ones before it.
    dec.walked(b.substr(p, end - p));
    ++count;
    p = end;
  }
  return count;
}

// Days since 1970-01-01 of a proleptic Gregorian date; the day may run past its month.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the year's end and January and
  // February belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: January
  // is month 10 and gives 306. The -3 wraps round in unsigned arithmetic and still comes out
  // right.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + 1 - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0. The day is
  // added last and on its own, which is why 30 February simply runs on into March.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + (static_cast<std::int64_t>(d) - 1);
}

// GRIB2's codes for the unit of a forecast time. Units without a fixed length, such as months and
// years, give none, and field_times then gives no time for the field.
std::optional<double> unit_seconds(long unit) {
  switch (unit) {
    case 0: return 60;
    case 1: return 3600;
    case 2: return 86400;
    case 10: return 10800;
    case 11: return 21600;
    case 12: return 43200;
    case 13: return 1;
    default: return std::nullopt;
  }
}

// A Lambert cone in the plane whose origin is the pole. A latitude's distance from it is rho_scale
// / tan(pi/4 + lat/2)^cone; lov is in radians, and x0, y0 are the first grid point's place in
// metres.
struct Cone {
  double cone, rho_scale, lov, x0, y0;
};

std::optional<Cone> lambert_constants(double r, double latin1, double latin2, double lov, double la1, double lo1,
                                      double dx, double dy) {
  for (double x : {r, latin1, latin2, lov, la1, lo1, dx, dy})
    if (!std::isfinite(x)) return std::nullopt;
  if (r <= 0 || dx == 0 || dy == 0) return std::nullopt;
  const double q = std::numbers::pi / 4;
  double p1 = latin1 * kRad, p2 = latin2 * kRad, l0 = lov * kRad, pa = la1 * kRad, la = lo1 * kRad;
  // With one standard parallel given twice, the general formula would be 0 / 0, so the cone
  // constant is taken as the sine of that parallel.
  double n = std::fabs(p1 - p2) < 1e-10
                 ? std::sin(p1)
                 : std::log(std::cos(p1) / std::cos(p2)) / std::log(std::tan(q + p2 / 2) / std::tan(q + p1 / 2));
  // Parallels balanced about the equator, such as 30 and -30, give a constant near 0: that is no
  // cone, and the divisions by n here and in grid_position would fail.
  if (!std::isfinite(n) || std::fabs(n) < 1e-6 || std::fabs(std::cos(p1)) < 1e-10) return std::nullopt;
  double rho_scale = r * std::cos(p1) * std::pow(std::tan(q + p1 / 2), n) / n;
  double ta = std::tan(q + pa / 2);
  if (!std::isfinite(ta) || ta <= 0) return std::nullopt;
  // The first point is placed by the same formulas as in grid_index_of, so that its own latitude
  // and longitude come back as index (0, 0), but for rounding.
  double rho_a = rho_scale / std::pow(ta, n);
  double th = n * wrap_pi(la - l0);
  double x0 = rho_a * std::sin(th), y0 = -rho_a * std::cos(th);
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(rho_scale)) return std::nullopt;
  return Cone{n, rho_scale, l0, x0, y0};
}

// Numbers are compared exactly, with no tolerance. The cone's constants are compared only for
// Lambert grids, since latlon_grid doesn't set them. Steps and the time made play no part.
bool same_grid(const ForecastGrid& a, const ForecastGrid& b) {
  if (a.kind != b.kind || a.lat0 != b.lat0 || a.lon0 != b.lon0 || a.dlat != b.dlat || a.dlon != b.dlon ||
      a.ni != b.ni || a.nj != b.nj)
    return false;
  if (a.kind == GridKind::Lambert)
    return a.cone == b.cone && a.rho_scale == b.rho_scale && a.lov == b.lov && a.x0 == b.x0 && a.y0 == b.y0 &&
           a.dx == b.dx && a.dy == b.dy;
  return true;
}

// How a lat/lon field's values run, compared with rows running eastward one after another.
struct Layout {
  bool by_columns = false, westward = false;
};

// For each place k in the eastward rows, this works out where the value stood in the file. With ni
// = 3, nj = 2, columns running westward, k = 5 is row 1, column 2; from_i is 0, so the value comes
// from 0 * 2 + 1 = 1.
FieldValues eastward_rows(const FieldValues& in, Layout l, unsigned ni, unsigned nj) {
  return in.rearranged([&](std::size_t k) {
    const std::size_t j = k / ni, i = k % ni;
    const std::size_t from_i = l.westward ? ni - 1 - i : i;
    return l.by_columns ? from_i * nj + j : j * ni + from_i;
  });
}

// What has been read for one valid time. The parts may arrive in any order; steps_of drops a slot
// lacking u or v, while a missing gust is allowed.
struct Slot {
  std::optional<FieldValues> u, v, gust;
};

// A wind field's parameter number: u (2) and v (3) at 10 m above ground, gusts (22) at any
// level; none for every other field.
std::optional<long> wind_number(const GribFieldInfo& f) {
  if (f.discipline != 0 || f.category != 2L || !f.number) return std::nullopt;
  long num = *f.number;
  if (num != 2 && num != 3 && num != 22) return std::nullopt;
  if (num != 22) {
    if (f.surface_type != 103L || !f.surface_value) return std::nullopt;
    // The height is stored as an integer with a decimal scale: 100 with scale 1 is 10 m. The test
    // below is written as a negation so that a NaN is refused too.
    double h = static_cast<double>(*f.surface_value) * std::pow(10.0, -static_cast<double>(f.surface_scale));
    if (!(std::fabs(h - 10.0) < 0.01)) return std::nullopt;
  }
  return num;
}

// A field's grid, or why there is none: a kind of grid not read here (the field is passed
// over), or one that can't be right (the reading ends with the error).
struct FieldGrid {
  ForecastGrid grid;
  Layout layout;
  bool unsupported = false;
  std::optional<GribError> error;
};

FieldGrid passed_over() {
  FieldGrid r;
  r.unsupported = true;
  return r;
}

FieldGrid refused(GribErrorKind kind) {
  FieldGrid r;
  r.error = GribError{kind, {}};
  return r;
}

FieldGrid lambert_grid(const GribFieldInfo& f) {
  if (!f.lambert_ok) return passed_over();
  if (f.nx < 2 || f.ny < 2) return refused(GribErrorKind::GridUnsupported);
  // Multiplied as doubles, so that large counts can't overflow before they are compared with the
  // limit.
  if (static_cast<double>(f.nx) * static_cast<double>(f.ny) > kGridPointLimit) return refused(GribErrorKind::TooBig);
  double r;
  if (f.shape == 0) r = 6367470;
  else if (f.shape == 1) r = static_cast<double>(f.radius_value) / std::pow(10.0, static_cast<double>(f.radius_scale));
  else if (f.shape == 6) r = 6371229;
  else return passed_over();
  // These bits mean that points run along columns or that rows alternate direction. Unlike a
  // lat/lon grid, a Lambert grid isn't rearranged here, so such fields are passed over.
  if (f.scan & 0x30) return passed_over();
  double dx = static_cast<double>(f.dx) / 1000, dy = static_cast<double>(f.dy) / 1000;
  // The scan bits give the direction of i and j. Putting it into the signs of dx and dy lets the
  // values stay in file order, as the index formulas divide by the signed steps.
  if (f.scan & 0x80) dx = -dx;
  if (!(f.scan & 0x40)) dy = -dy;
  auto c = lambert_constants(r, f.latin1 / 1e6, f.latin2 / 1e6, f.lov / 1e6, f.la1 / 1e6, f.lo1 / 1e6, dx, dy);
  if (!c) return passed_over();
  FieldGrid out;
  ForecastGrid& g = out.grid;
  g.kind = GridKind::Lambert;
  g.cone = c->cone; g.rho_scale = c->rho_scale; g.lov = c->lov; g.x0 = c->x0; g.y0 = c->y0;
  g.dx = dx; g.dy = dy;
  g.lat0 = f.la1 / 1e6;
  g.lon0 = wrap_lon(f.lo1 / 1e6);
  // Only a rough step in degrees, at about 111 km to a degree: a 3 km grid gives 0.027. The
  // Lambert index formulas use dx and dy instead.
  g.dlat = g.dlon = std::max(static_cast<double>(f.dx), static_cast<double>(f.dy)) / 1000 / 111000;
  g.ni = static_cast<unsigned>(f.nx);
  g.nj = static_cast<unsigned>(f.ny);
  return out;
}

FieldGrid latlon_grid(GribDecoder& dec, std::size_t k, const GribFieldInfo& f) {
  if (!f.shape_ok || f.ni < 2 || f.nj < 2) return refused(GribErrorKind::GridUnsupported);
  if (static_cast<double>(f.ni) * static_cast<double>(f.nj) > kGridPointLimit) return refused(GribErrorKind::TooBig);
  auto pts = dec.points(k);
  if (!pts) return refused(GribErrorKind::GridUnsupported);
  // Points run along rows (the second point east or west of the first, the (ni)th under
  // it) or along columns (the second under the first, the (nj)th beside it); rows that
  // alternate direction are refused. The values are brought into rows running eastward.
  FieldGrid out;
  double dl, dn;
  if (pts->lat1 == pts->lat0 && pts->lonn == pts->lon0) {
    // dl keeps its sign: rows running from north to south have a negative dlat, and grid_index_of
    // still gives rising row numbers.
    dl = pts->latn - pts->lat0;
    dn = pts->lon1 - pts->lon0;
  } else if (pts->lon1 == pts->lon0 && pts->latm == pts->lat0) {
    out.layout.by_columns = true;
    dl = pts->lat1 - pts->lat0;
    dn = pts->lonm - pts->lon0;
  } else {
    return refused(GribErrorKind::GridUnsupported);
  }
  out.layout.westward = dn < 0;
  if (out.layout.westward) dn = -dn;
  if (!std::isfinite(dl) || dl == 0 || !(dn > 0 && dn < 90)) return refused(GribErrorKind::GridUnsupported);
  ForecastGrid& g = out.grid;
  g.kind = GridKind::LatLon;
  g.lat0 = pts->lat0; g.dlat = dl; g.dlon = dn;
  // Once the rows are reversed, the first column is the western one. With the first point at 10, a
  // step of 0.5 and ni = 21, lon0 becomes 0. This must go together with the layout's westward
  // mark, or values and longitudes would disagree.
  g.lon0 = out.layout.westward ? pts->lon0 - dn * static_cast<double>(f.ni - 1) : pts->lon0;
  g.ni = static_cast<unsigned>(f.ni);
  g.nj = static_cast<unsigned>(f.nj);
  return out;
}

FieldGrid field_grid(GribDecoder& dec, std::size_t k, const GribFieldInfo& f) {
  if (f.grid_template == 30) return lambert_grid(f);
  if (f.grid_template == 0) return latlon_grid(dec, k, f);
  return passed_over();
}

// A field's reference time and the time its values are for, in seconds since 1970; none when
// either can't be read.
struct FieldTimes {
  double reference = 0, valid = 0;
};

std::optional<FieldTimes> field_times(const GribFieldInfo& f) {
  // Second 60 is let through for leap seconds.
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour < 0 || f.hour > 23 || f.minute < 0 ||
      f.minute > 59 || f.second < 0 || f.second > 60)
    return std::nullopt;
  double ref = static_cast<double>(days_from_civil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day))) * 86400 +
               static_cast<double>(f.hour * 3600 + f.minute * 60 + f.second);
  if (!f.time_unit || !f.time_value || *f.time_value < 0) return std::nullopt;
  auto us = unit_seconds(*f.time_unit);
  if (!us) return std::nullopt;
  // The valid time is the exact key under which u, v and gust meet, so it is rounded to whole
  // seconds. Unit 11 with value 2 adds 43200 seconds.
  return FieldTimes{ref, std::round(ref + *us * static_cast<double>(*f.time_value))};
}

// The forecast's steps: the times that have both components, in time order.
std::vector<ForecastStep> steps_of(std::map<double, Slot>& times) {
  std::vector<ForecastStep> steps;
  // The map is ordered by valid time, so the steps come out sorted. The values are moved out, and
  // the slots shouldn't be used afterwards.
  for (auto& [t, s] : times) {
    if (!s.u || !s.v) continue;
    ForecastStep st;
    st.time = t;
    st.u = std::move(*s.u);
    st.v = std::move(*s.v);
    st.gust = std::move(s.gust);
    steps.push_back(std::move(st));
  }
  return steps;
}

// A Lambert grid's components along its own x and y, turned to east and north.
void turn_to_east_and_north(ForecastGrid& out) {
  const std::size_t n = static_cast<std::size_t>(out.ni) * out.nj;
  std::vector<float> cs(n), sn(n);
  for (unsigned j = 0; j < out.nj; ++j)
    for (unsigned i = 0; i < out.ni; ++i) {
      std::size_t k = static_cast<std::size_t>(j) * out.ni + i;
      double th = 0;
      // The angle between the grid's y axis and north at this point. It depends only on the grid,
      // so it is worked out once for all steps; where no position can be found it stays 0 and the
      // wind is left unturned.
      if (auto p = grid_position(out, i, j)) th = out.cone * wrap_pi(p->second * kRad - out.lov);
      cs[k] = static_cast<float>(std::cos(th));
      sn[k] = static_cast<float>(std::sin(th));
    }
  // The turned components are no longer the file's integers: they are kept as floats.
  for (auto& st : out.steps) {
    std::size_t m = std::min({n, st.u.size(), st.v.size()});
    std::vector<float> tu(m), tv(m);
    for (std::size_t k = 0; k < m; ++k) {
      float u = st.u[k], v = st.v[k];
      // Where the angle is 90 degrees, a wind of u = 0, v = 5 along the grid becomes 5 to the east
      // and 0 to the north. Gusts carry no direction and are not touched.
      tu[k] = u * cs[k] + v * sn[k];
      tv[k] = v * cs[k] - u * sn[k];
    }
    st.u = FieldValues(std::move(tu));
    st.v = FieldValues(std::move(tv));
  }
}

// The order matters: the headers are walked before the decoder opens the bytes, and each field's
// kind, grid and time are settled before its values are unpacked. The grid is set by the first
// wind field whose grid can be read, and later fields on another grid are skipped.
GribResult scan_with(std::string_view bytes, GribDecoder& dec) {
  auto walked = walk(bytes, dec);
  if (auto* e = std::get_if<GribError>(&walked)) return *e;
  if (std::get<std::size_t>(walked) > kGribFieldLimit) return GribError{GribErrorKind::TooBig, {}};
  if (auto err = dec.open(bytes)) return damaged(*err);
  const std::size_t fields = dec.field_count();
  // Counted again after opening, because one GRIB2 message can hold several fields.
  if (fields > kGribFieldLimit) return GribError{GribErrorKind::TooBig, {}};

  std::optional<ForecastGrid> grid;
  bool unsupported = false, relative = false, made_set = false;
  std::map<double, Slot> times;
  std::size_t decoded = 0;
  double made = 0;

  // A field the decoder can't read at all is reported before anything else: when another error
  // ends the reading early, the fields after it are looked at first.
  auto stop = [&](std::size_t k, GribError e) -> GribResult {
    for (std::size_t j = k + 1; j < fields; ++j)
      if (dec.info(j).unreadable) return damaged("a field can't be read");
    return e;
  };
  for (std::size_t k = 0; k < fields; ++k) {
    GribFieldInfo f = dec.info(k);
    if (f.unreadable) return damaged("a field can't be read");
    auto num = wind_number(f);
    if (!num) continue;
    FieldGrid fg = field_grid(dec, k, f);
    if (fg.error) return stop(k, *fg.error);
    if (fg.unsupported) {
      unsupported = true;
      continue;
    }
    if (!grid) grid = fg.grid;
    else if (!same_grid(*grid, fg.grid)) continue;

    auto when = field_times(f);
    if (!when) continue;
    // At most 400 different times are kept. Fields for a time already present are still taken, so
    // a step begun can be completed.
    if (!times.count(when->valid) && times.size() >= 400) continue;
    if (!made_set) { made = when->reference; made_set = true; }

    // The flag says that u and v run along the grid's own axes. Turning waits until the steps are
    // complete, since it needs both components of a point.
    if (grid->kind == GridKind::Lambert && *num != 22 && (f.flags & 0x08)) relative = true;
    const std::size_t n = static_cast<std::size_t>(grid->ni) * grid->nj;
    // Every decoded list is held until the end, so the whole file's total is bounded first.
    if (decoded + n > kDecodedValueLimit) return stop(k, GribError{GribErrorKind::TooBig, {}});
    auto values = dec.decode(k, n);
    if (auto* why = std::get_if<std::string>(&values)) return stop(k, damaged(*why));
    auto& vals = std::get<FieldValues>(values);
    if (vals.size() != n) return stop(k, damaged("its values don't fill its grid"));
    if (fg.layout.by_columns || fg.layout.westward) vals = eastward_rows(vals, fg.layout, grid->ni, grid->nj);
    decoded += n;
    // The slot is made only after decoding and the size check have succeeded. A second field of
    // the same kind and time replaces the first, though both count towards the decoded total.
    Slot& s = times[when->valid];
    (*num == 2 ? s.u : *num == 3 ? s.v : s.gust) = std::move(vals);
  }

  auto steps = steps_of(times);
  // An unsupported grid is reported only when no complete step was found; otherwise those fields
  // are silently left out.
  if (!grid || steps.empty())
    return GribError{unsupported ? GribErrorKind::GridUnsupported : GribErrorKind::NoWind, {}};
  ForecastGrid out = *grid;
  out.made = made;
  out.steps = std::move(steps);
  if (out.kind == GridKind::Lambert && relative) turn_to_east_and_north(out);
  return out;
}

}  // namespace

// Into the range from -180 up: 190 becomes -170, and 180 becomes -180.
double wrap_lon(double x) { return rem_pos(x + 180, 360) - 180; }
double lon_offset(double x) { return rem_pos(x, 360); }
double wrap_pi(double a) { return rem_pos(a + std::numbers::pi, 2 * std::numbers::pi) - std::numbers::pi; }

std::string grib_error_text(const GribError& e) {
  switch (e.kind) {
    case GribErrorKind::NotGrib: return "This isn't a GRIB weather file.";
    case GribErrorKind::OlderGrib: return "This is an older kind of GRIB file (GRIB1), which the app can't read yet.";
    case GribErrorKind::NoWind: return "This GRIB file has no wind in it.";
    case GribErrorKind::GridUnsupported: return "This GRIB file's map grid isn't one the app can read yet.";
    case GribErrorKind::TooBig: return "This GRIB file is too big.";
    case GribErrorKind::Damaged: return "This GRIB file is damaged (" + e.detail + ").";
  }
  return "This GRIB file is damaged.";
}

GribResult scan_grib(std::string_view bytes, GribDecoder& decoder) {
  // Exceptions from decoding end here as ordinary errors. Running out of memory is caught first,
  // so that it is reported as a file too big rather than a damaged one.
  try {
    return scan_with(bytes, decoder);
  } catch (const std::bad_alloc&) {
    return GribError{GribErrorKind::TooBig, {}};
  } catch (...) {
    return damaged("it couldn't be decoded");
  }
}

GribResult scan_grib(std::string_view bytes) {
  auto dec = make_eccodes_decoder();
  return scan_grib(bytes, *dec);
}

std::optional<std::pair<double, double>> grid_index_of(const ForecastGrid& g, double lat, double lon) {
  // Longitude is measured eastward round the globe, so grids across the date line work: from lon0
  // = 350 with a step of 0.5, longitude 5 is column 30. A point just west of the grid gives a
  // large column, not a negative one, and the caller must check the bounds.
  if (g.kind == GridKind::LatLon) return std::pair{lon_offset(lon - g.lon0) / g.dlon, (lat - g.lat0) / g.dlat};
  double t = std::tan(std::numbers::pi / 4 + lat * kRad / 2);
  if (!std::isfinite(t) || t <= 0) return std::nullopt;
  double rho = g.rho_scale / std::pow(t, g.cone);
  double th = g.cone * wrap_pi(lon * kRad - g.lov);
  double x = rho * std::sin(th), y = -rho * std::cos(th);
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return std::pair{(x - g.x0) / g.dx, (y - g.y0) / g.dy};
}

// The inverse of grid_index_of for Lambert grids only; the kind isn't checked, and cone must not
// be 0.
std::optional<std::pair<double, double>> grid_position(const ForecastGrid& g, double i, double j) {
  double x = g.x0 + i * g.dx, y = g.y0 + j * g.dy;
  // A southern cone has a negative constant and so negative distances. The sign is carried into
  // hypot and atan2 to keep the angle in the right quadrant.
  double s = g.cone > 0 ? 1 : -1;
  double rho = s * std::hypot(x, y);
  // The origin is the pole itself, where every longitude meets, so the grid's central one is
  // given.
  if (rho == 0) return std::pair{s * 90, wrap_lon(g.lov * kDeg)};
  double th = std::atan2(s * x, -s * y);
  double lat = (2 * std::atan(std::pow(g.rho_scale / rho, 1 / g.cone)) - std::numbers::pi / 2) * kDeg;
  double lon = wrap_lon((th / g.cone + g.lov) * kDeg);
  if (!std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
  return std::pair{lat, lon};
}

}  // namespace navorin::weather
