#include "device/time_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace navorin::device {
namespace {

// Writes a TZB1 table: zones as (name index, rings).
struct Writer {
  std::string out = "TZB1";
  void u8(unsigned v) { out += static_cast<char>(v); }
  void u16(unsigned v) { u8(v & 0xFF), u8(v >> 8); }
  void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xFF); }
  void leb(std::int64_t v) {
    std::uint64_t z = v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1) | 1 : static_cast<std::uint64_t>(v) << 1;
    do {
      unsigned b = z & 0x7F;
      z >>= 7;
      u8(z ? b | 0x80 : b);
    } while (z);
  }
};

using Ring = std::vector<TimeZonePoint>;
std::string table(const std::vector<std::string>& names, const std::vector<std::pair<int, std::vector<Ring>>>& zones) {
  Writer w;
  w.u16(names.size());
  for (const auto& n : names) w.u8(n.size()), w.out += n;
  w.u32(zones.size());
  for (const auto& [index, rings] : zones) {
    std::int32_t W = INT32_MAX, S = INT32_MAX, E = INT32_MIN, N = INT32_MIN;
    for (const auto& r : rings)
      for (auto p : r) W = std::min(W, p.x), E = std::max(E, p.x), S = std::min(S, p.y), N = std::max(N, p.y);
    w.u16(index);
    for (auto v : {W, S, E, N}) w.u32(static_cast<std::uint32_t>(v));
    w.u16(rings.size());
    for (const auto& r : rings) {
      w.u32(r.size());
      w.u32(static_cast<std::uint32_t>(r[0].x)), w.u32(static_cast<std::uint32_t>(r[0].y));
      for (std::size_t i = 1; i < r.size(); ++i) w.leb(std::int64_t{r[i].x} - r[i - 1].x), w.leb(std::int64_t{r[i].y} - r[i - 1].y);
    }
  }
  return w.out;
}

Ring square(int w, int s, int e, int n) { return {{w, s}, {e, s}, {e, n}, {w, n}}; }

// Degrees to table units.
constexpr int D = 10000;

TEST(TimeZoneTable, FallbackAndNormalisation) {
  const TimeZoneTable empty;
  struct Case { double lat, lon; const char* zone; } cases[] = {
      {0, -67.5, "Etc/GMT+5"}, {0, 7.5, "Etc/GMT-1"}, {0, 0, "Etc/GMT"}, {0, 179, "Etc/GMT-12"},
      {0, -179, "Etc/GMT+12"}, {0, 190, "Etc/GMT+11"}, {0, 180, "Etc/GMT+12"}, {0, -7.4, "Etc/GMT"},
      {0, 540, "Etc/GMT+12"}, {0, -900.5, "Etc/GMT-12"},
      {NAN, 10, "Etc/UTC"}, {10, INFINITY, "Etc/UTC"}, {-INFINITY, 0, "Etc/UTC"}};
  for (const auto& c : cases) EXPECT_EQ(time_zone_in(empty, c.lat, c.lon), c.zone) << c.lat << ", " << c.lon;
}

TEST(TimeZoneTable, RingsHolesBoxEdgesAndOrder) {
  // Zone A: a 10° square with a hole; zone B fills the hole; zone C overlaps A and comes later.
  const auto bytes = table({"A", "B", "C"}, {{0, {square(0, 0, 10 * D, 10 * D), square(4 * D, 4 * D, 6 * D, 6 * D)}},
                                               {1, {square(4 * D, 4 * D, 6 * D, 6 * D)}},
                                               {2, {square(0, 0, 20 * D, 20 * D)}},
                                               {0, {square(-180 * D, 0, -170 * D, 5 * D)}}});
  auto t = load_time_zone_table(bytes);
  ASSERT_TRUE(t) << t.message();
  ASSERT_EQ(t->zones.size(), 4u);
  EXPECT_EQ(time_zone_in(*t, 2, 2), "A");
  EXPECT_EQ(time_zone_in(*t, 5, 5), "B");    // inside A's hole
  EXPECT_EQ(time_zone_in(*t, 15, 15), "C");
  EXPECT_EQ(time_zone_in(*t, 0, 5), "A");    // on A's southern box edge: the edge test counts it in
  EXPECT_EQ(time_zone_in(*t, 5, 0), "A");    // on the western edge, inside by the ray rule
  EXPECT_EQ(time_zone_in(*t, 5, 10), "C");   // on A's eastern edge: outside A, inside C
  EXPECT_EQ(time_zone_in(*t, 1, 180), "A");  // 180 is looked up as -180
  EXPECT_EQ(time_zone_in(*t, 1, -178.5), "A");
  EXPECT_EQ(time_zone_in(*t, -1, 5), "Etc/GMT");
}

// Points a hair to either side of slanted borders, leaning both ways, with rings drawn in
// both directions: the crossing must be taken along each edge's own slope.
TEST(TimeZoneTable, SlantedBorders) {
  // R leans right (its west edge runs from (0,0) to (10,10)); L is a triangle whose long side
  // runs from (40,0) up to (30,10); W is L's mirror drawn the other way round.
  const auto bytes = table({"R", "L", "W"}, {{0, {{{0, 0}, {10 * D, 0}, {20 * D, 10 * D}, {10 * D, 10 * D}}}},
                                               {1, {{{30 * D, 0}, {40 * D, 0}, {30 * D, 10 * D}}}},
                                               {2, {{{60 * D, 0}, {50 * D, 10 * D}, {60 * D, 10 * D}}}}});
  auto t = load_time_zone_table(bytes);
  ASSERT_TRUE(t) << t.message();
  struct Case { double lat, lon; const char* zone; } cases[] = {
      {5, 5.01, "R"}, {5, 4.99, "Etc/GMT"}, {2, 2.01, "R"}, {2, 1.99, "Etc/GMT"},
      {5, 14.99, "R"}, {5, 15.01, "Etc/GMT-1"}, {8, 17.99, "R"}, {8, 18.01, "Etc/GMT-1"},
      {2, 37.99, "L"}, {2, 38.01, "Etc/GMT-3"}, {8, 31.99, "L"}, {8, 32.01, "Etc/GMT-2"},
      {2, 58.01, "W"}, {2, 57.99, "Etc/GMT-4"}, {8, 52.01, "W"}, {8, 51.99, "Etc/GMT-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_zone_in(*t, c.lat, c.lon), c.zone) << c.lat << ", " << c.lon;
}

TEST(TimeZoneTable, Errors) {
  const auto good = table({"A", "B"}, {{1, {square(0, 0, 100, 100), {{5, 5}, {-70000, 9}, {1 << 30, -(1 << 30)}}}}});
  ASSERT_TRUE(load_time_zone_table(good));
  for (std::size_t n = 0; n < good.size(); ++n) {
    auto r = load_time_zone_table(good.substr(0, n));
    ASSERT_FALSE(r) << n;
    EXPECT_EQ(r.message(), "the time zone file ends early") << n;
  }
  auto bad = good;
  bad[3] = '2';
  EXPECT_EQ(load_time_zone_table(bad).message(), "not a time zone file");
  EXPECT_TRUE(load_time_zone_table(good + "trailing bytes are ignored"));

  const auto index2 = table({"A", "B"}, {{2, {square(0, 0, 1, 1)}}});
  EXPECT_EQ(load_time_zone_table(index2).message(), "not a time zone file");

  // An 11-byte number, and a delta beyond the 32-bit range.
  Writer w;
  w.u16(1), w.u8(1), w.out += "A", w.u32(1), w.u16(0);
  for (int i = 0; i < 4; ++i) w.u32(0);
  w.u16(1), w.u32(2), w.u32(0), w.u32(0);
  auto too_long = w.out + std::string(10, '\x80') + '\x01' + '\x00';
  EXPECT_EQ(load_time_zone_table(too_long).message(), "not a time zone file");
  Writer big = w;
  big.leb(std::int64_t{1} << 32), big.leb(0);
  EXPECT_EQ(load_time_zone_table(big.out).message(), "not a time zone file");
  // A point count larger than the bytes left.
  Writer huge;
  huge.u16(1), huge.u8(1), huge.out += "A", huge.u32(1), huge.u16(0);
  for (int i = 0; i < 4; ++i) huge.u32(0);
  huge.u16(1), huge.u32(0xFFFFFFFF), huge.u32(0), huge.u32(0);
  EXPECT_EQ(load_time_zone_table(huge.out).message(), "the time zone file ends early");
}

TEST(TimeZoneTable, Saturation) {
  Writer w;
  w.u16(1), w.u8(1), w.out += "A", w.u32(1), w.u16(0);
  for (int i = 0; i < 4; ++i) w.u32(0);
  w.u16(1), w.u32(3), w.u32(0x7FFFFFF0), w.u32(0);
  w.leb(INT32_MAX), w.leb(0), w.leb(-5), w.leb(0);
  auto t = load_time_zone_table(w.out);
  ASSERT_TRUE(t) << t.message();
  EXPECT_EQ(t->zones[0].rings[0][1].x, INT32_MAX);
  EXPECT_EQ(t->zones[0].rings[0][2].x, INT32_MAX - 5);
}

TEST(TimeZoneBuiltin, Table) {
  auto t = load_time_zone_table(builtin_time_zone_table());
  ASSERT_TRUE(t) << t.message();
  ASSERT_GE(t->names.size(), 67u);
  EXPECT_EQ(t->names[0], "Africa/Abidjan");
  EXPECT_EQ(t->names[5], "Europe/Paris");
  EXPECT_EQ(t->names[62], "Etc/GMT+12");
  EXPECT_EQ(t->names[66], "Africa/Casablanca");
  // A name index equal to the name count makes the table unreadable.
  std::string bytes(builtin_time_zone_table());
  std::size_t pos = 6;
  for (std::size_t i = 0; i < t->names.size(); ++i) pos += 1 + static_cast<unsigned char>(bytes[pos]);
  pos += 4;
  bytes[pos] = static_cast<char>(t->names.size() & 0xFF), bytes[pos + 1] = static_cast<char>(t->names.size() >> 8);
  EXPECT_EQ(load_time_zone_table(bytes).message(), "not a time zone file");
  bytes[0] = 'X';
  EXPECT_EQ(load_time_zone_table(bytes).message(), "not a time zone file");
  EXPECT_EQ(load_time_zone_table(builtin_time_zone_table().substr(0, 500000)).message(), "the time zone file ends early");
}

// Border, antimeridian, polar and sea cases with the built-in table; the indexed lookup must
// agree with a plain scan of the table in order.
TEST(TimeZoneBuiltin, Cases) {
  struct Case { double lat, lon; const char* zone; } cases[] = {
      {47.6062, -122.3321, "America/Los_Angeles"},  // Seattle
      {40.7128, -74.0060, "America/New_York"},
      {51.5074, -0.1278, "Europe/London"},
      {48.8566, 2.3522, "Europe/Paris"},
      {-33.8688, 151.2093, "Australia/Sydney"},
      {48.9, -95.3, "America/Chicago"},             // Minnesota at the Canadian border
      {42.3314, -83.0458, "America/New_York"},      // Detroit
      {42.3149, -83.0364, "America/New_York"},      // Windsor, Ontario, across the river (same rules)
      {32.7157, -117.1611, "America/Los_Angeles"},  // San Diego
      {32.5149, -117.0382, "America/Los_Angeles"},  // Tijuana keeps US rules
      {47.0, 7.0, "Europe/Paris"},                  // Switzerland: same rules as Paris
      {65.8, 24.15, "Europe/Athens"},               // Tornio, Finland at the Swedish border
      {65.84, 24.13, "Europe/Paris"},               // Haparanda, Sweden
      {-16.5, 179.0, "Pacific/Fiji"},               // across the antimeridian
      {-16.5, 179.0 - 360.0, "Pacific/Fiji"},
      {51.9, -176.6, "America/Adak"},               // Aleutians west of 180 east
      {52.9, 173.2, "America/Adak"},                // Attu, east longitude
      {65.7, -168.9, "America/Anchorage"},          // Little Diomede
      {65.8, -169.1, "Pacific/Fiji"},               // Big Diomede: Chukotka keeps UTC+12 like Fiji
      {89.9, 0, "Etc/GMT"},                         // North Pole sea
      {-90.0, 0, nullptr},                          // South Pole: Antarctica, whatever the data say
      {-77.85, 166.67, "Pacific/Auckland"},         // McMurdo
      {33.65, -7.58, "Africa/Casablanca"},          // Morocco: UTC+1 outside Ramadan
      {27.15, -13.2, "Africa/Casablanca"},          // Laayoune, Western Sahara: the same clocks
      {35.89, -5.32, "Europe/Paris"},               // Ceuta, inside Morocco's box
      {35.29, -2.94, "Europe/Paris"},               // Melilla
      {18.09, -15.98, "Africa/Abidjan"},            // Nouakchott, Mauritania: UTC+0
      {0, -140, "Etc/GMT+9"},                       // open Pacific
      {30, -40, "Etc/GMT+3"},                       // open Atlantic
      {-40, 80, "Etc/GMT-5"},                       // Indian Ocean
  };
  auto t = load_time_zone_table(builtin_time_zone_table());
  ASSERT_TRUE(t);
  for (const auto& c : cases) {
    const auto got = time_zone_at(c.lat, c.lon);
    EXPECT_EQ(got, time_zone_in(*t, c.lat, c.lon)) << c.lat << ", " << c.lon;
    if (c.zone) {
      EXPECT_EQ(got, c.zone) << c.lat << ", " << c.lon;
    }
  }
  EXPECT_EQ(time_zone_at(NAN, 0), "Etc/UTC");
  // Edges of the index cells and of the world.
  for (double lat = -90; lat <= 90; lat += 7.5)
    for (double lon = -180; lon <= 180; lon += 7.5) {
      EXPECT_EQ(time_zone_at(lat, lon), time_zone_in(*t, lat, lon)) << lat << ", " << lon;
    }
}

}  // namespace
}  // namespace navorin::device
