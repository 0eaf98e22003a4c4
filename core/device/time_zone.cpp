/*
 * Turns a position into a zone name by testing it against polygons decoded from a compact binary
 * table, with whole-hour zones by longitude as the fallback. time_zone_in scans a given table from
 * front to back, while time_zone_at parses and indexes the built-in one at its first call and then
 * tests the candidates of a single grid cell. Both end in lookup, where the first match wins, so
 * the index must keep table order. Polygons and boxes use integers of 1/10,000 degree, x for
 * longitude and y for latitude.
 */
#include "device/time_zone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "base/base.h"

namespace navorin::device {
namespace {

constexpr const char* kEndsEarly = "the time zone file ends early";
constexpr const char* kNotTable = "not a time zone file";

// Reads little-endian values from a view it doesn't own. Nothing here checks bounds, so callers
// must compare left() with the size they need before each read.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  std::size_t left() const { return b_.size() - pos_; }
  std::uint8_t u8() { return static_cast<std::uint8_t>(b_[pos_++]); }
  std::uint16_t u16() {
    std::uint16_t v = static_cast<std::uint16_t>(u8());
    return static_cast<std::uint16_t>(v | (u8() << 8));
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::string_view take(std::size_t n) {
    auto s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
};


std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

std::int64_t round_away(double v) { return static_cast<std::int64_t>(std::round(v)); }

// Counts the edges to the right of the point; an odd number means inside. All rings share one
// flag, so a ring within another cuts a hole. In a square from 0 to 10, the point (5, 5) crosses
// the edge at x = 10 but not the one at 0.
bool inside(const TimeZoneArea& z, std::int32_t x, std::int32_t y) {
  bool in = false;
  const double px = x;
  for (const auto& ring : z.rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const TimeZonePoint a = ring[j], b = ring[i];
      // The half-open test counts a corner shared by two edges once and skips level edges, so the
      // division below never sees zero.
      if ((y < a.y) != (y < b.y)) {
        const double cross = a.x + (double(y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        if (px < cross) in = !in;
      }
    }
  }
  return in;
}

}  // namespace

Result<TimeZoneTable> load_time_zone_table(std::string_view bytes) {
  Reader r(bytes);
  if (r.left() < 4) return make_error(kEndsEarly);
  if (r.take(4) != "TZB1") return make_error(kNotTable);
  if (r.left() < 2) return make_error(kEndsEarly);
  TimeZoneTable t;
  const std::uint16_t name_count = r.u16();
  t.names.reserve(name_count);
  for (unsigned i = 0; i < name_count; ++i) {
    if (r.left() < 1) return make_error(kEndsEarly);
    const std::uint8_t len = r.u8();
    if (r.left() < len) return make_error(kEndsEarly);
    t.names.push_back(replace_invalid_utf8(r.take(len)));
  }
  if (r.left() < 4) return make_error(kEndsEarly);
  const std::uint32_t zone_count = r.u32();
  // Each zone needs at least 22 bytes, so a huge count cannot make us reserve wildly.
  t.zones.reserve(std::min<std::size_t>(zone_count, r.left() / 22));
  for (std::uint32_t zi = 0; zi < zone_count; ++zi) {
    if (r.left() < 2) return make_error(kEndsEarly);
    TimeZoneArea z;
    z.name_index = r.u16();
    if (z.name_index >= name_count) return make_error(kNotTable);
    if (r.left() < 18) return make_error(kEndsEarly);
    z.west = r.i32();
    z.south = r.i32();
    z.east = r.i32();
    z.north = r.i32();
    const std::uint16_t ring_count = r.u16();
    z.rings.reserve(ring_count);
    for (unsigned ri = 0; ri < ring_count; ++ri) {
      if (r.left() < 12) return make_error(kEndsEarly);
      std::uint32_t count = r.u32();
      // Each point after the first takes at least two bytes, so such a count can't be met;
      // refusing it here keeps the reserve in proportion to the input.
      if (count > r.left() + 4) return make_error(kEndsEarly);
      // The first point is stored even for a count of 0, so a ring has at least one point.
      if (count == 0) count = 1;
      std::vector<TimeZonePoint> ring;
      ring.reserve(count);
      // Braces fix the evaluation order, so x is read before y; parentheses would not promise
      // that.
      TimeZonePoint p{r.i32(), r.i32()};
      ring.push_back(p);
      for (std::uint32_t k = 1; k < count; ++k) {
        std::int64_t d[2];
        for (auto& dv : d) {
          std::uint64_t u = 0;
          // Seven bits per byte, lowest group first, with the top bit set while more follow: AC 02
          // is 44 + 2 * 128 = 300. Nine bytes fill 63 bits, so a tenth may add just one.
          for (int len = 0;; ++len) {
            if (len == 10) return make_error(kNotTable);
            if (r.left() < 1) return make_error(kEndsEarly);
            const std::uint8_t b = r.u8();
            if (len == 9 && b > 1) return make_error(kNotTable);
            u |= static_cast<std::uint64_t>(b & 0x7F) << (7 * len);
            if (!(b & 0x80)) break;
          }
          // Undoes zigzag coding, where the lowest bit holds the sign: 0, 1, 2, 3 become 0, -1, 1,
          // -2, and 300 becomes 150.
          const std::uint64_t zz = (u >> 1) ^ (~(u & 1) + 1);
          const auto v = static_cast<std::int64_t>(zz);
          if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return make_error(kNotTable);
          dv = v;
        }
        // Steps are relative to the previous point as stored, and the 64-bit sum can't overflow
        // before it is limited.
        p = {saturate(std::int64_t{p.x} + d[0]), saturate(std::int64_t{p.y} + d[1])};
        ring.push_back(p);
      }
      z.rings.push_back(std::move(ring));
    }
    t.zones.push_back(std::move(z));
  }
  return t;
}

std::string fallback_zone(double lon) {
  if (!std::isfinite(lon)) return "Etc/UTC";
  const double h = std::clamp(std::round(lon / 15.0), -12.0, 12.0);
  const int hours = static_cast<int>(h);
  if (hours == 0) return "Etc/GMT";
  // Names of this family carry the opposite sign: -74 / 15 rounds to -5, which is "Etc/GMT+5",
  // five hours behind UTC.
  return hours > 0 ? "Etc/GMT-" + std::to_string(hours) : "Etc/GMT+" + std::to_string(-hours);
}

namespace {

double normalise_lon(double lon) {
  double m = std::fmod(lon + 180.0, 360.0);
  if (m < 0) m += 360.0;
  double l = m - 180.0;
  // A tiny negative remainder plus 360 can round to exactly 360, which would give 180; the result
  // must stay below that. Elsewhere 190 becomes -170.
  return l >= 180.0 ? -180.0 : l;
}

// A coarse grid of candidate zones per 1°×1° cell, in table order, so that a lookup tests
// a handful of boxes instead of every zone; the answer is the same as a scan in order.
struct Indexed {
  TimeZoneTable table;
  // Cell c owns members from cell_start[c] up to cell_start[c + 1], hence the one extra entry.
  std::vector<std::uint32_t> cell_start;  // 360 × 180 + 1 offsets into members
  std::vector<std::uint32_t> members;
};

constexpr int kCols = 360, kRows = 180;

int col_of(std::int64_t x) { return static_cast<int>(std::clamp<std::int64_t>((x + 1800000) / 10000, 0, kCols - 1)); }
int row_of(std::int64_t y) { return static_cast<int>(std::clamp<std::int64_t>((y + 900000) / 10000, 0, kRows - 1)); }

// Two passes: count the zones per cell and sum the counts into offsets, then write the zone
// numbers. Zones are visited in table order, so each cell's list ascends.
void build_index(Indexed& ix) {
  std::vector<std::uint32_t> counts(kCols * kRows + 1, 0);
  auto each_cell = [&](const TimeZoneArea& z, auto&& f) {
    if (z.west > z.east || z.south > z.north) return;
    if (z.east < -1800000 || z.west > 1800000 || z.north < -900000 || z.south > 900000) return;
    const int c0 = col_of(z.west), c1 = col_of(z.east), r0 = row_of(z.south), r1 = row_of(z.north);
    // A point on a cell's edge may be looked up in either neighbour, so the box test decides.
    for (int r = std::max(0, r0 - 1); r <= std::min(kRows - 1, r1 + 1); ++r)
      for (int c = std::max(0, c0 - 1); c <= std::min(kCols - 1, c1 + 1); ++c) f(r * kCols + c);
  };
  for (const auto& z : ix.table.zones) each_cell(z, [&](int cell) { ++counts[cell + 1]; });
  for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
  // Copied before the second pass, which uses counts as write positions and moves them on.
  ix.cell_start = counts;
  ix.members.resize(counts.back());
  for (std::uint32_t zi = 0; zi < ix.table.zones.size(); ++zi)
    each_cell(ix.table.zones[zi], [&](int cell) { ix.members[counts[cell]++] = zi; });
}

std::string lookup(const TimeZoneTable& t, const std::uint32_t* ids, std::size_t n, bool all, double lat, double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return "Etc/UTC";
  const double l = normalise_lon(lon);
  // Limiting the latitude keeps the product within 1e9, so the narrowing to 32 bits below loses
  // nothing.
  const std::int64_t x64 = round_away(l * 10000), y64 = round_away(std::clamp(lat, -1e5, 1e5) * 10000);
  const auto x = static_cast<std::int32_t>(x64), y = static_cast<std::int32_t>(y64);
  const std::size_t count = all ? t.zones.size() : n;
  for (std::size_t k = 0; k < count; ++k) {
    const TimeZoneArea& z = t.zones[all ? k : ids[k]];
    if (x < z.west || x > z.east || y < z.south || y > z.north) continue;
    if (inside(z, x, y)) {
      // Loaded tables have had this index checked, but time_zone_in also takes tables built by
      // hand; a bad index leads to the fallback.
      if (z.name_index >= t.names.size()) break;
      return t.names[z.name_index];
    }
  }
  return fallback_zone(l);
}

}  // namespace

std::string time_zone_in(const TimeZoneTable& table, double lat, double lon) {
  return lookup(table, nullptr, 0, true, lat, lon);
}

std::string time_zone_at(double lat, double lon) {
  // Built once, with concurrent first callers waiting, and not freed. A failed parse is remembered
  // as null, so it isn't tried again.
  static const Indexed* const built = [] {
    auto parsed = load_time_zone_table(builtin_time_zone_table());
    if (!parsed) return static_cast<Indexed*>(nullptr);
    auto* ix = new Indexed{std::move(parsed.value()), {}, {}};
    build_index(*ix);
    return ix;
  }();
  if (!built) return std::isfinite(lat) && std::isfinite(lon) ? fallback_zone(normalise_lon(lon)) : fallback_zone(lon);
  // Must come before the cell is worked out, since converting NaN or infinity to an integer is
  // undefined.
  if (!std::isfinite(lat) || !std::isfinite(lon)) return "Etc/UTC";
  const double l = normalise_lon(lon);
  // Rounds exactly as lookup does, so the cell fits the point that is tested. A cell without
  // candidates gives b == e and ends in the fallback.
  const int cell = row_of(round_away(std::clamp(lat, -1e5, 1e5) * 10000)) * kCols + col_of(round_away(l * 10000));
  const std::uint32_t b = built->cell_start[cell], e = built->cell_start[cell + 1];
  return lookup(built->table, built->members.data() + b, e - b, false, lat, lon);
}

}  // namespace navorin::device
