#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "weather/test_grib.h"
#include "weather/weather.h"

using namespace navorin::weather;

namespace {

// A message that passes the header walk: one 5-byte section.
std::string message(int edition = 2, std::uint64_t len = 25) {
  std::string m = "GRIB";
  m += std::string("\0\0\0", 3);
  m += static_cast<char>(edition);
  for (int k = 7; k >= 0; --k) m += static_cast<char>((len >> (8 * k)) & 0xff);
  m += std::string("\0\0\0\x05\x01", 5);
  m += "7777";
  return m;
}

std::string text_of(const GribResult& r) {
  if (auto* e = std::get_if<GribError>(&r)) return grib_error_text(*e);
  return "ok";
}

// A decoder of made-up fields: checks the reader's choices without real files.
struct FakeDecoder : GribDecoder {
  std::vector<GribFieldInfo> fields;
  std::vector<float> fill = {1, 2, 3, 4};
  int decodes = 0;
  std::optional<std::string> open(std::string_view) override { return std::nullopt; }
  std::size_t field_count() const override { return fields.size(); }
  GribFieldInfo info(std::size_t k) override { return fields[k]; }
  std::optional<GribPoints> points(std::size_t k) override {
    const auto& f = fields[k];
    return GribPoints{50, 10, 50, 10.25, 49.75, 10};
    (void)f;
  }
  std::variant<FieldValues, std::string> decode(std::size_t k, std::size_t expected) override {
    ++decodes;
    std::vector<float> v(expected);
    for (std::size_t q = 0; q < expected; ++q) v[q] = fill[q % fill.size()] + static_cast<float>(fields[k].number.value_or(0));
    return FieldValues(std::move(v));
  }
};

GribFieldInfo wind(long number, long hours, long ni = 2, long nj = 2) {
  GribFieldInfo f;
  f.discipline = 0;
  f.category = 2;
  f.number = number;
  f.surface_type = 103;
  f.surface_value = 10;
  f.time_unit = 1;
  f.time_value = hours;
  f.year = 2026; f.month = 12; f.day = 19; f.hour = 6; f.minute = 0; f.second = 0;
  f.grid_template = 0;
  f.shape_ok = true;
  f.ni = ni;
  f.nj = nj;
  return f;
}

}  // namespace

TEST(GribWalk, RefusesWhatIsNotAWholeGribFile) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", "This isn't a GRIB weather file."},
      {"GRI", "This isn't a GRIB weather file."},
      {message(1), "This is an older kind of GRIB file (GRIB1), which the app can't read yet."},
      {message(3), "This GRIB file is damaged (an unknown GRIB edition)."},
      {message(2, 12), "This GRIB file is damaged (a message is longer than the file)."},
      {message(2, 26), "This GRIB file is damaged (a message is longer than the file)."},
      {message().substr(0, 12), "This GRIB file is damaged (a message is cut short)."},
      {message() + "x", "This GRIB file is damaged (something that isn't GRIB follows a message)."},
      {message().substr(0, 21) + "7778", "This GRIB file is damaged (a message doesn't end as GRIB does)."},
  };
  for (const auto& c : cases) {
    FakeDecoder d;
    EXPECT_EQ(text_of(scan_grib(c.bytes, d)), c.text) << c.bytes.size();
  }
  std::string bad_section = message();
  bad_section[19] = 9;  // section runs into the end marker
  FakeDecoder d;
  EXPECT_EQ(text_of(scan_grib(bad_section, d)), "This GRIB file is damaged (a section is longer than its message).");
}

TEST(GribWalk, SizeLimitIsCheckedBeforeTheContent) {
  std::string big(kGribFileLimit + 1, '\0');
  FakeDecoder d;
  d.fields = {wind(2, 0), wind(3, 0)};
  EXPECT_EQ(text_of(scan_grib(big, d)), "This GRIB file is too big.");
  std::string exact = message();
  exact.resize(kGribFileLimit, '\n');  // trailing filler is allowed
  EXPECT_EQ(text_of(scan_grib(exact, d)), "ok");
}

TEST(GribFields, StepsComeInTimeOrderWithBothComponents) {
  FakeDecoder d;
  d.fields = {wind(2, 6), wind(3, 6), wind(22, 6), wind(2, 3), wind(3, 3), wind(2, 9), wind(22, 12)};
  auto lvl80 = wind(2, 0);
  lvl80.surface_value = 80;
  auto scaled = wind(3, 0);
  scaled.surface_value = 1000;
  scaled.surface_scale = 2;
  auto temperature = wind(2, 0);
  temperature.category = 0;
  d.fields.push_back(lvl80);
  d.fields.push_back(scaled);
  d.fields.push_back(temperature);
  auto r = scan_grib(message(), d);
  ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << text_of(r);
  const auto& g = std::get<ForecastGrid>(r);
  const double ref = 1797660000;  // 2026-12-19 06:00 UTC
  EXPECT_EQ(g.made, ref);
  ASSERT_EQ(g.steps.size(), 2u);  // 9 h has no v, 12 h only a gust, 0 h only a scaled v
  EXPECT_EQ(g.steps[0].time, ref + 3 * 3600);
  EXPECT_EQ(g.steps[1].time, ref + 6 * 3600);
  EXPECT_FALSE(g.steps[0].gust);
  ASSERT_TRUE(g.steps[1].gust);
  EXPECT_EQ(g.steps[1].u[0], 3);
  EXPECT_EQ(g.steps[1].v[0], 4);
  EXPECT_EQ((*g.steps[1].gust)[0], 23);
  EXPECT_EQ(g.lat0, 50);
  EXPECT_EQ(g.dlat, -0.25);
  EXPECT_EQ(g.dlon, 0.25);
}

TEST(GribFields, TimesAndDates) {
  FakeDecoder d;
  auto u = wind(2, 5), v = wind(3, 5);
  u.time_unit = v.time_unit = 11;  // six hours
  u.month = v.month = 2;
  u.day = v.day = 30;  // 30 February 2026 is 2 March
  u.hour = v.hour = 0;
  d.fields = {u, v};
  auto bad = wind(2, 1);
  bad.month = 13;
  d.fields.push_back(bad);
  auto r = scan_grib(message(), d);
  ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << text_of(r);
  EXPECT_EQ(std::get<ForecastGrid>(r).made, 1772409600);  // 2026-03-02
  EXPECT_EQ(std::get<ForecastGrid>(r).steps[0].time, 1772409600 + 108000);
}

TEST(GribFields, GridRulesAndBounds) {
  {  // only temperature
    FakeDecoder d;
    auto t = wind(0, 0);
    t.category = 0;
    d.fields = {t};
    EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file has no wind in it.");
  }
  {  // polar stereographic
    FakeDecoder d;
    auto u = wind(2, 0), v = wind(3, 0);
    u.grid_template = v.grid_template = 20;
    d.fields = {u, v};
    EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file's map grid isn't one the app can read yet.");
  }
  {  // a Lambert grid too large for memory is refused before any decoding
    FakeDecoder d;
    auto u = wind(2, 0);
    u.grid_template = 30;
    u.lambert_ok = true;
    u.shape = 6;
    u.nx = 1800;
    u.ny = 1200;
    d.fields = {u};
    EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file is too big.");
    EXPECT_EQ(d.decodes, 0);
  }
  {  // a tangent cone on the equator can't be formed
    FakeDecoder d;
    auto u = wind(2, 0);
    u.grid_template = 30;
    u.lambert_ok = true;
    u.shape = 6;
    u.nx = u.ny = 3;
    u.dx = u.dy = 3000000;
    d.fields = {u};
    EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file's map grid isn't one the app can read yet.");
  }
  {  // the total of decoded values is bounded before decoding: 26 grids of 2,000,000 points
    FakeDecoder d;
    for (long h = 0; h < 13; ++h) {
      d.fields.push_back(wind(2, h, 2000, 1000));
      d.fields.push_back(wind(3, h, 2000, 1000));
    }
    EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file is too big.");
    EXPECT_EQ(static_cast<std::size_t>(d.decodes), kDecodedValueLimit / 2'000'000);
  }
}

// The decoder reads one field at a time, so a field it can't read is met late; it is still
// what the file is refused for, ahead of an error in an earlier field.
TEST(GribFields, AnUnreadableFieldIsReportedFirst) {
  auto unreadable = wind(3, 0);
  unreadable.unreadable = true;
  auto tiny = wind(2, 0, 1, 1);  // a grid of one point: refused as unsupported
  const std::vector<std::vector<GribFieldInfo>> files = {
      {wind(2, 0), unreadable, wind(3, 0)}, {tiny, wind(3, 0), unreadable}, {unreadable}};
  for (const auto& fields : files) {
    FakeDecoder d;
    d.fields = fields;
    EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file is damaged (a field can't be read).");
  }
  FakeDecoder d;
  d.fields = {tiny, wind(3, 0)};
  EXPECT_EQ(text_of(scan_grib(message(), d)), "This GRIB file's map grid isn't one the app can read yet.");
}

TEST(GribLambert, ConeConstantsAndTurnToTrueNorth) {
  FakeDecoder d;
  auto u = wind(2, 0, 3, 3), v = wind(3, 0, 3, 3);
  for (auto* f : {&u, &v}) {
    f->grid_template = 30;
    f->lambert_ok = true;
    f->shape = 6;
    f->nx = f->ny = 3;
    f->la1 = 30000000;
    f->lo1 = 260000000;
    f->lov = 265000000;
    f->latin1 = f->latin2 = 25000000;
    f->dx = f->dy = 3000000;
    f->scan = 0x40;
  }
  u.flags = 0x08;  // grid-relative on u only still turns every step
  d.fields = {u, v};
  d.fill = {10};
  auto r = scan_grib(message(), d);
  ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << text_of(r);
  const auto& g = std::get<ForecastGrid>(r);
  EXPECT_DOUBLE_EQ(g.cone, std::sin(25 * 0.017453292519943295));
  EXPECT_EQ(g.dlat, 3000.0 / 111000);
  auto p = grid_position(g, 0, 0);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->first, 30, 1e-9);
  EXPECT_NEAR(p->second, -100, 1e-9);
  auto ij = grid_index_of(g, p->first, p->second);
  ASSERT_TRUE(ij);
  EXPECT_NEAR(ij->first, 0, 1e-9);
  EXPECT_NEAR(ij->second, 0, 1e-9);
  // West of LoV the grid's north leans west of true north: u' = u cos + v sin with θ < 0.
  double th = g.cone * wrap_pi((-100 - -95) * 0.017453292519943295);
  EXPECT_NEAR(g.steps[0].u[0], 12 * std::cos(th) + 13 * std::sin(th), 1e-4);
  EXPECT_NEAR(g.steps[0].v[0], 13 * std::cos(th) - 12 * std::sin(th), 1e-4);
}

// Every node of a Lambert grid, its edge nodes included, samples to its own values.
TEST(GribLambert, EdgeNodesSample) {
  FakeDecoder d;
  const long nx = 36, ny = 24;
  auto u = wind(2, 0, nx, ny), v = wind(3, 0, nx, ny);
  for (auto* f : {&u, &v}) {
    f->grid_template = 30;
    f->lambert_ok = true;
    f->shape = 6;
    f->nx = nx;
    f->ny = ny;
    f->la1 = 21138000;
    f->lo1 = 237280000;
    f->lov = 262500000;
    f->latin1 = 33000000;
    f->latin2 = 45000000;
    f->dx = f->dy = 90000000;
    f->scan = 0x40;
  }
  d.fields = {u, v};
  d.fill.clear();
  for (int k = 0; k < nx * ny; ++k) d.fill.push_back(static_cast<float>(k));
  auto r = scan_grib(message(), d);
  ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << text_of(r);
  const auto& g = std::get<ForecastGrid>(r);
  int missed = 0;
  for (long j = 0; j < ny; ++j)
    for (long i = 0; i < nx; ++i) {
      auto p = grid_position(g, static_cast<double>(i), static_cast<double>(j));
      ASSERT_TRUE(p);
      auto s = sample_grid(g, p->first, p->second, g.steps[0].time);
      if (!s) {
        ++missed;
        continue;
      }
      EXPECT_NEAR(s->u, 2 + j * nx + i, 1e-6 * nx * ny) << i << "," << j;
    }
  EXPECT_EQ(missed, 0);
}

TEST(Longitudes, Wrap) {
  EXPECT_EQ(wrap_lon(180), -180);
  EXPECT_EQ(wrap_lon(-180), -180);
  EXPECT_EQ(wrap_lon(359.5), -0.5);
  EXPECT_EQ(lon_offset(-10), 350);
  EXPECT_EQ(lon_offset(360), 0);
  EXPECT_NEAR(wrap_pi(3 * M_PI), -M_PI, 1e-12);
}

namespace {

// Messages made by ecCodes, taken apart into their sections and put together again.
std::string real_field(long number) {
  TestGribField f;
  f.number = number;
  f.ni = 4;
  f.nj = 3;
  f.north = 60;
  f.west = 0;
  f.south = 58;
  f.east = 3;
  for (int k = 0; k < 12; ++k) f.values.push_back(number * 10 + k);
  std::string failed;
  std::string m = test_grib_message(f, &failed);
  EXPECT_TRUE(failed.empty()) << failed;
  return m;
}

std::vector<std::string> sections_of(const std::string& m) {
  std::vector<std::string> out;
  for (std::size_t at = 16; at + 4 < m.size();) {
    std::size_t len = (std::size_t(static_cast<unsigned char>(m[at])) << 24) | (std::size_t(static_cast<unsigned char>(m[at + 1])) << 16) |
                      (std::size_t(static_cast<unsigned char>(m[at + 2])) << 8) | static_cast<unsigned char>(m[at + 3]);
    out.push_back(m.substr(at, len));
    at += len;
  }
  return out;
}

std::string message_from(const std::vector<std::string>& secs) {
  std::string body;
  for (const auto& s : secs) body += s;
  std::string m = std::string("GRIB\0\0\0\x02", 8);
  const std::uint64_t len = 16 + body.size() + 4;
  for (int k = 7; k >= 0; --k) m += static_cast<char>((len >> (8 * k)) & 0xff);
  return m + body + "7777";
}

}  // namespace

// ecCodes freed memory twice on messages like these when it walked their fields itself.
TEST(GribSections, MessagesOutOfGribOrderAreRefused) {
  const auto u = sections_of(real_field(2));  // 1, 3, 4, 5, 6, 7
  ASSERT_EQ(u.size(), 6u);
  auto renumbered = [](std::string s, char n) { s[4] = n; return s; };
  const std::string no_bitmap_yet = std::string("\0\0\0\x06\x06\xfe", 6);
  const std::string order = "This GRIB file is damaged (its sections are out of order).";
  struct Case {
    std::vector<std::string> secs;
    std::string text;
  } cases[] = {
      {{u[0], u[1], u[2], u[3], u[4]}, order},                                   // no section 7
      {{u[0], u[2], u[1], u[3], u[4], u[5]}, order},                             // 4 before 3
      {{u[1], u[2], u[3], u[4], u[5]}, order},                                   // no section 1
      {{u[0], u[0], u[1], u[2], u[3], u[4], u[5]}, order},                       // 1 twice
      {{u[0], u[1], u[2], u[4], u[3], u[5]}, order},                             // 6 before 5
      {{u[0], u[1], u[2], u[3], u[4], u[5], u[3], u[4], u[5]}, order},           // a repeat from 5
      {{u[0], u[1], u[2], u[3], u[4], u[5], u[2], u[3], u[4]}, order},           // a repeat without 7
      {{u[0], u[1], u[2], u[3], u[4], renumbered(u[5], 8)}, order},              // 7 numbered 8
      {{u[0], renumbered(u[1], 4), u[2], u[3], u[4], u[5]}, order},              // 3 numbered 4
      {{u[0], u[1], u[2], u[3], no_bitmap_yet, u[5]},
       "This GRIB file is damaged (a field refers to a bitmap its message doesn't have)."},
      {{u[0], u[1], u[2].substr(0, 5) + std::string(1, '\0'), u[3], u[4], u[5]},
       "This GRIB file is damaged (a section is shorter than GRIB2 allows)."},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    std::string m = message_from(cases[k].secs);
    if (k == 10) {  // keep the shortened section 4's own length right
      std::string& four = cases[k].secs[2];
      four[3] = 6;
      m = message_from(cases[k].secs);
    }
    EXPECT_EQ(text_of(scan_grib(m)), cases[k].text) << "case " << k;
    EXPECT_EQ(text_of(scan_grib(real_field(2) + m + real_field(3))), cases[k].text) << "case " << k << " between good ones";
  }
}

TEST(GribSections, RepeatedFieldGroupsReadAsSeparateFields) {
  const auto u = sections_of(real_field(2)), v = sections_of(real_field(3));
  const std::string local = std::string("\0\0\0\x05\x02", 5);
  const std::vector<std::vector<std::string>> layouts = {
      {u[0], u[1], u[2], u[3], u[4], u[5], v[2], v[3], v[4], v[5]},                // 4-7 repeated
      {u[0], u[1], u[2], u[3], u[4], u[5], v[1], v[2], v[3], v[4], v[5]},          // 3-7 repeated
      {u[0], u[1], u[2], u[3], u[4], u[5], local, v[1], v[2], v[3], v[4], v[5]},   // 2-7 repeated
      {u[0], local, u[1], u[2], u[3], u[4], u[5], v[2], v[3], v[4], v[5]},         // with a local section
  };
  for (std::size_t k = 0; k < layouts.size(); ++k) {
    std::string m = message_from(layouts[k]);
    for (const std::string& file : {m, message_from({u[0], u[1], u[2], u[3], u[4], u[5]}) + m}) {
      auto r = scan_grib(file);
      ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << "layout " << k << ": " << text_of(r);
      const auto& g = std::get<ForecastGrid>(r);
      ASSERT_EQ(g.steps.size(), 1u);
      ASSERT_EQ(g.steps[0].u.size(), 12u);
      for (int q = 0; q < 12; ++q) {
        EXPECT_NEAR(g.steps[0].u[q], 20 + q, 1e-3) << "layout " << k;
        EXPECT_NEAR(g.steps[0].v[q], 30 + q, 1e-3) << "layout " << k;
      }
    }
  }
}

// A 1 MiB message of 400 tiny fields that each repeat its 1 MB local section would be copied
// to 400 MB before being refused; it must be refused before any copy is made. Reading it in an
// address space 256 MB larger than now shows whether it was.
TEST(GribSections, RepeatedFieldsAreCountedBeforeTheyAreCopied) {
  const auto u = sections_of(real_field(2));
  std::string local(1'000'000, '\0');
  local[1] = static_cast<char>(1'000'000 >> 16);
  local[2] = static_cast<char>((1'000'000 >> 8) & 0xff);
  local[3] = static_cast<char>(1'000'000 & 0xff);
  local[4] = 2;
  std::vector<std::string> secs = {u[0], local, u[1]};
  for (int k = 0; k < 400; ++k) secs.insert(secs.end(), {u[2], u[3], u[4], u[5]});
  const std::string m = message_from(secs);
  ASSERT_LT(m.size(), std::size_t{1} << 21);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  std::size_t in_use = 0;
  {
    std::ifstream st("/proc/self/status");
    for (std::string line; std::getline(st, line);)
      if (line.rfind("VmSize:", 0) == 0) in_use = std::stoull(line.substr(7)) * 1024;
  }
  ASSERT_GT(in_use, 0u);
  rlimit tight = before;
  tight.rlim_cur = in_use + (std::size_t{256} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
#endif
  const std::string text = text_of(scan_grib(m));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
  EXPECT_EQ(text, "This GRIB file is damaged (its fields repeat too much).");
}

namespace {

// One wind component re-packed by ecCodes as told; empty with the refused step in *why.
struct Packing {
  const char* type;
  long bits = 16;     // bits per value, unless a decimal scale is asked for
  long decimal = -1;  // -1: the packing's own choice
  bool bitmap = false;
  bool kept_packed = true;  // expected to keep its integers
};
std::string packed_field(long number, const Packing& p, std::string* why) {
  const long ni = 720, nj = 361;  // enough points to be kept packed
  TestGribField f;
  f.number = number;
  f.ni = ni;
  f.nj = nj;
  f.north = 90;
  f.south = -90;
  f.west = 0;
  f.east = 359.5;
  f.step = 0.5;
  f.bits = 16;
  for (long k = 0; k < ni * nj; ++k)
    f.values.push_back(12 * std::sin(static_cast<double>(k) / 37.0 + static_cast<double>(number)) + 1.5);
  const std::string plain = test_grib_message(f, why);
  if (plain.empty()) return {};
  codes_handle* h = codes_handle_new_from_message_copy(nullptr, plain.data(), plain.size());
  if (!h) return *why = "a copy", std::string();
  constexpr double kMissing = 9999;
  std::vector<double> values = f.values;
  if (p.bitmap)
    for (std::size_t k = 0; k < values.size(); k += 7) values[k] = kMissing;
  auto fail = [&](const std::string& step) {
    *why = step;
    codes_handle_delete(h);
    return std::string();
  };
  if (p.decimal < 0 && codes_set_string(h, "packingType", p.type, nullptr) != 0) return fail(p.type);
  if (p.bitmap && (codes_set_double(h, "missingValue", kMissing) || codes_set_long(h, "bitmapPresent", 1)))
    return fail("the bitmap");
  if (codes_set_long(h, "bitsPerValue", p.bits) != 0) return fail("bitsPerValue");
  if (codes_set_double_array(h, "values", values.data(), values.size()) != 0) return fail("values");
  // A decimal scale packs the values again at the bits it needs, then in the packing asked for.
  if (p.decimal >= 0 && codes_set_long(h, "changeDecimalPrecision", p.decimal)) return fail("the decimal scale");
  if (p.decimal >= 0 && codes_set_string(h, "packingType", p.type, nullptr) != 0) return fail(p.type);
  const void* msg = nullptr;
  std::size_t len = 0;
  long decimal = 0, bits = 0;
  codes_get_long(h, "decimalScaleFactor", &decimal);
  codes_get_long(h, "bitsPerValue", &bits);
  if (p.decimal >= 0 ? decimal != p.decimal || bits > 16 : std::string(p.type) != "grid_ieee" && bits != p.bits)
    return fail("the scale asked for (decimal " + std::to_string(decimal) + ", bits " + std::to_string(bits) + ")");
  if (codes_get_message(h, &msg, &len) != 0) return fail("the message");
  std::string out(static_cast<const char*>(msg), len);
  codes_handle_delete(h);
  return out;
}

// ecCodes' own value of every point of every field in `bytes`, as a float or NaN where missing.
std::vector<std::vector<float>> eccodes_values(const std::string& bytes) {
  std::vector<std::vector<float>> out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t len = 0;
    for (int k = 0; k < 8; ++k) len = len << 8 | static_cast<unsigned char>(bytes[pos + 8 + k]);
    codes_handle* h = codes_handle_new_from_message(nullptr, bytes.data() + pos, len);
    if (!h) return {};
    codes_set_double(h, "missingValue", 9.999e20);
    std::size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> v(n);
    codes_get_double_array(h, "values", v.data(), &n);
    long bitmap = 0;
    codes_get_long(h, "bitmapPresent", &bitmap);
    std::vector<float> f(n);
    for (std::size_t q = 0; q < n; ++q) f[q] = bitmap && v[q] == 9.999e20 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v[q]);
    out.push_back(std::move(f));
    codes_handle_delete(h);
    pos += len;
  }
  return out;
}

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// Every point of every field reads as ecCodes' own value to the bit, in every packing ecCodes
// writes, whether the field keeps its integers (up to 16 bits) or floats; the four-point read
// that sampling uses agrees with the one-point read.
TEST(GribValues, EveryPointIsEccodesOwnValue) {
  const Packing cases[] = {
      {"grid_simple", 16},
      {"grid_simple", 12},
      {"grid_simple", 8},
      {"grid_simple", 7},
      {"grid_simple", 1},
      {"grid_simple", 16, 2},
      {"grid_simple", 12, 1, true},
      {"grid_simple", 24, -1, false, false},
      {"grid_complex", 12},
      {"grid_complex", 12, 2},
      {"grid_complex", 16},
      {"grid_complex_spatial_differencing", 16},
      {"grid_complex_spatial_differencing", 11, 1},
      {"grid_complex_spatial_differencing", 12, -1, true},
      {"grid_jpeg", 16},
      {"grid_png", 12},
      {"grid_ccsds", 16},
      {"grid_ieee", 32, -1, false, false},
  };
  for (const auto& p : cases) {
    const std::string name = std::string(p.type) + " at " + std::to_string(p.bits) + " bits, decimal " +
                             std::to_string(p.decimal) + (p.bitmap ? ", bitmap" : "");
    std::string why;
    const std::string u = packed_field(2, p, &why), v = packed_field(3, p, &why);
    if (u.empty() || v.empty()) {
      ADD_FAILURE() << name << ": ecCodes refused " << why;
      continue;
    }
    const auto ref = eccodes_values(u + v);
    ASSERT_EQ(ref.size(), 2u) << name;
    auto r = scan_grib(u + v);
    ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << name << ": " << text_of(r);
    const auto& g = std::get<ForecastGrid>(r);
    ASSERT_EQ(g.steps.size(), 1u) << name;
    const FieldValues* got[2] = {&g.steps[0].u, &g.steps[0].v};
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(got[c]->packed(), p.kept_packed) << name;
      ASSERT_EQ(got[c]->size(), ref[c].size()) << name;
      int differ = 0, missing = 0;
      for (std::size_t q = 0; q < ref[c].size(); ++q) {
        differ += !same_bits((*got[c])[q], ref[c][q]);
        missing += std::isnan((*got[c])[q]);
      }
      EXPECT_EQ(differ, 0) << name << ", component " << c;
      EXPECT_EQ(missing, p.bitmap ? static_cast<int>((ref[c].size() + 6) / 7) : 0) << name;
      for (std::size_t q = 0; q + 800 < ref[c].size(); q += 97) {
        const std::size_t k[4] = {q, q + 1, q + 720, q + 721};
        float four[4];
        ASSERT_TRUE(got[c]->four(k, four));
        for (int m = 0; m < 4; ++m) EXPECT_TRUE(same_bits(four[m], (*got[c])[k[m]])) << name;
      }
    }
  }
}

// GFS packs its fields with differences of the first or second order, which ecCodes only reads:
// fields made here read as ecCodes reads them, to the bit, with runs of one value (groups of no
// width) and differences of both signs; integers past 16 bits keep the field as floats.
TEST(GribValues, DifferencedFieldsReadAsEccodesReadsThem) {
  struct Case {
    int order;
    std::int64_t top;  // the largest integer
    bool kept_packed;
  };
  for (const Case c : {Case{1, 60000, true}, Case{2, 65535, true}, Case{2, 70000, false}}) {
    std::string why;
    std::string fields;
    for (long number : {2L, 3L}) {
      const std::string base = packed_field(number, {"grid_simple", 16}, &why);
      ASSERT_FALSE(base.empty()) << why;
      std::vector<std::int64_t> h(720 * 361);
      for (std::size_t q = 0; q < h.size(); ++q)
        h[q] = q < 5000 ? 1234
                        : std::llround((static_cast<double>(c.top) / 2) *
                                       (1 + std::sin(static_cast<double>(q) / 977.0 + static_cast<double>(number))));
      h[h.size() / 2] = c.top;
      fields += test_differenced_message(base, c.order, h, -6, -11);
    }
    const std::string name = "order " + std::to_string(c.order) + " up to " + std::to_string(c.top);
    const auto ref = eccodes_values(fields);
    ASSERT_EQ(ref.size(), 2u) << name;
    auto r = scan_grib(fields);
    ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << name << ": " << text_of(r);
    const auto& g = std::get<ForecastGrid>(r);
    const FieldValues* got[2] = {&g.steps[0].u, &g.steps[0].v};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(got[k]->packed(), c.kept_packed) << name;
      ASSERT_EQ(got[k]->size(), ref[k].size()) << name;
      int differ = 0;
      for (std::size_t q = 0; q < ref[k].size(); ++q) differ += !same_bits((*got[k])[q], ref[k][q]);
      EXPECT_EQ(differ, 0) << name << ", component " << k;
      EXPECT_EQ(ref[k][5000], static_cast<float>(-6 + std::ldexp(static_cast<double>(std::llround(
          (static_cast<double>(c.top) / 2) * (1 + std::sin(5000 / 977.0 + (k ? 3 : 2))))), -11))) << name;
    }
  }
}

// The integers come straight from the sections where they are stored plainly; sections that
// don't hold the field's integers give none, and the field is left to ecCodes.
TEST(GribValues, IntegersReadFromTheSections) {
  std::string why;
  const std::string base = packed_field(2, {"grid_simple", 16}, &why);
  ASSERT_FALSE(base.empty()) << why;
  const std::size_t n = 720 * 361;
  std::vector<std::int64_t> h(n);
  for (std::size_t q = 0; q < n; ++q) h[q] = (q * q / 7 + q % 13 * 1000) % 65536;  // not smooth: wide groups
  // Copied a window at a time, as from a file, they are the same; where any copy fails, none.
  auto copied_alike = [n](const std::string& s5, const std::string& s7, const std::string& name) {
    int made = 0, fails_at = 0;  // the copy that fails, none at 0
    const CopyBytes copy = [&](std::string_view from, char* to) {
      if (++made == fails_at) return false;
      std::copy(from.begin(), from.end(), to);
      return true;
    };
    auto x = packed_integers(s5, s7, n);
    auto y = packed_integers(s5, s7, n, {}, copy);
    ASSERT_TRUE(x && y) << name;
    EXPECT_TRUE(*y == *x) << name;
    const int all = made;
    EXPECT_GT(all, 3) << name;
    for (int f : {1, 2, all}) {
      made = 0;
      fails_at = f;
      EXPECT_FALSE(packed_integers(s5, s7, n, {}, copy)) << "copy " << f << " of " << all << " failing, " << name;
    }
  };
  for (long bits : {16L, 12L}) {
    std::string s5, s7;
    for (const auto& sec : sections_of(bits == 16 ? base : packed_field(2, {"grid_simple", bits}, &why)))
      (sec[4] == 5 ? s5 : sec[4] == 7 ? s7 : why) = sec;
    copied_alike(s5, s7, "simple, " + std::to_string(bits) + " bits");
  }
  for (int order : {1, 2}) {
    const auto secs = sections_of(test_differenced_message(base, order, h, -6, -11));
    std::string s5, s7;
    for (const auto& sec : secs) (sec[4] == 5 ? s5 : sec[4] == 7 ? s7 : why) = sec;
    auto x = packed_integers(s5, s7, n);
    ASSERT_TRUE(x) << "order " << order;
    EXPECT_TRUE(std::equal(x->begin(), x->end(), h.begin())) << "order " << order;
    EXPECT_FALSE(packed_integers(s5, s7, n - 1)) << "order " << order;
    copied_alike(s5, s7, "order " + std::to_string(order));

    auto changed = [&](std::string sec, std::size_t at, int v) { return sec[at] = static_cast<char>(v), sec; };
    const struct {
      const char* what;
      std::string s5, s7;
    } bad[] = {
        {"section 7 cut short", s5, s7.substr(0, s7.size() - 1)},
        {"section 5 cut short", s5.substr(0, 48), s7},
        {"no groups", changed(changed(changed(changed(s5, 31, 0), 32, 0), 33, 0), 34, 0), s7},
        {"groups wider than 32 bits", changed(s5, 35, 40), s7},
        {"the last group too long", changed(s5, 45, 255), s7},
        {"a third order", changed(s5, 47, 3), s7},
        {"explicit missing values", changed(s5, 22, 1), s7},
        {"a negative first value", s5, changed(s7, 5, 0x80)},
        {"another template", changed(s5, 10, 40), s7},
    };
    for (const auto& b : bad) EXPECT_FALSE(packed_integers(b.s5, b.s7, n)) << b.what << ", order " << order;
  }
}

// Complex packing whose groups hold more values than the field has made ecCodes end the whole
// program; such a file is refused as damaged, in a field read by ecCodes (too small to be read
// from its integers) as in one that is not.
TEST(GribValues, GroupsHoldingTooManyValuesAreRefused) {
  struct Case {
    const char* what;
    long ni, nj;
    std::size_t at;  // the octet of section 5 raised
  };
  for (const Case c : {Case{"the last group too long", 720, 361, 44}, Case{"the groups' length reference raised", 100, 50, 39}}) {
    std::string fields;
    for (long number : {2L, 3L}) {
      TestGribField f;
      f.number = number;
      f.ni = c.ni;
      f.nj = c.nj;
      f.north = 60;
      f.west = 0;
      f.step = 0.5;
      f.south = f.north - 0.5 * static_cast<double>(c.nj - 1);
      f.east = 0.5 * static_cast<double>(c.ni - 1);
      f.bits = 16;
      std::vector<std::int64_t> h;
      for (long k = 0; k < c.ni * c.nj; ++k) {
        f.values.push_back(static_cast<double>(k % 50));
        h.push_back(30000 + std::llround(20000 * std::sin(static_cast<double>(k) / 97.0)));
      }
      auto secs = sections_of(test_differenced_message(test_grib_message(f), 2, h, -6, -11));
      for (auto& sec : secs)
        if (number == 3 && sec[4] == 5) sec[c.at] = static_cast<char>(sec[c.at] + 4);
      fields += message_from(secs);
    }
    EXPECT_EQ(text_of(scan_grib(fields)), "This GRIB file is damaged (its values don't fill its grid).") << c.what;
  }
}

// The integers are kept only where they give every value back: a guess that rounds the wrong
// way is mended from its neighbours, a value the formula can't give (or the top integer in a
// field that marks missing points with it) keeps the field as floats, and so does a small field.
TEST(GribValues, IntegersAreKeptOnlyWhereExact) {
  const FieldValues::Scaling s{-3, 0.5, 0.1};
  auto value = [&](double x) { return (x * s.binary + s.reference) * s.decimal; };
  std::vector<double> exact = {value(0), value(1), value(65535), value(300), value(12345)};
  EXPECT_FALSE(keep_decoded(exact, std::nullopt, s).packed());  // too few points to be worth it
  auto kept = keep_decoded(exact, std::nullopt, s, 0);
  ASSERT_TRUE(kept.packed());
  for (std::size_t q = 0; q < exact.size(); ++q) EXPECT_EQ(kept[q], static_cast<float>(exact[q]));

  auto off = exact;
  off[3] = std::nextafter(off[3], 1e9);  // the same float, another double
  EXPECT_TRUE(keep_decoded(off, std::nullopt, s, 0).packed());
  EXPECT_EQ(keep_decoded(off, std::nullopt, s, 0)[3], static_cast<float>(off[3]));

  auto between = exact;
  between[2] = value(300.5);
  auto floats = keep_decoded(between, std::nullopt, s, 0);
  EXPECT_FALSE(floats.packed());
  EXPECT_EQ(floats[2], static_cast<float>(value(300.5)));

  auto out_of_range = exact;
  out_of_range[1] = value(70000);
  EXPECT_FALSE(keep_decoded(out_of_range, std::nullopt, s, 0).packed());
  EXPECT_FALSE(keep_decoded(std::vector<double>{value(3), NAN}, std::nullopt, s, 0).packed());

  constexpr double kMissing = 9.999e20;
  auto with_missing = exact;
  with_missing[2] = kMissing;  // the top integer is then free to mark it
  auto m = keep_decoded(with_missing, kMissing, s, 0);
  EXPECT_TRUE(m.packed());
  EXPECT_TRUE(std::isnan(m[2]));
  EXPECT_EQ(m[4], static_cast<float>(exact[4]));
  auto top_and_missing = exact;
  top_and_missing[1] = kMissing;
  auto t = keep_decoded(top_and_missing, kMissing, s, 0);
  EXPECT_FALSE(t.packed());
  EXPECT_TRUE(std::isnan(t[1]));
  EXPECT_EQ(t[2], static_cast<float>(value(65535)));
}

namespace {

// u and v for three hours on a 200 x 100 grid: messages of several pages each.
std::string three_hours() {
  std::string out;
  for (long hour : {0L, 3L, 6L})
    for (long number : {2L, 3L}) {
      TestGribField f;
      f.number = number;
      f.hour = hour;
      f.ni = 200;
      f.nj = 100;
      f.north = 60;
      f.west = 0;
      f.south = 35.25;
      f.east = 49.75;
      f.step = 0.25;
      f.bits = 16;
      for (int k = 0; k < 200 * 100; ++k) f.values.push_back(std::sin(k / 37.0 + hour) * 9 + number);
      out += test_grib_message(f);
    }
  return out;
}

std::string temp_path(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/navorin-grib-test-" + std::to_string(getpid()) + "-" + name;
}

}  // namespace

// The decoder tells of the caller's bytes it has gone past, in order: each message as each of
// the two walks through the headers passes it, all of them once the walks are done, then each
// message once the reader goes on from it (never the copies it makes of a message of repeated
// fields), and, in a field whose integers it reads itself, the part of the data section read so far.
TEST(GribFile, TheDecoderTellsOfWhatItHasGonePast) {
  const auto u = sections_of(real_field(2)), v = sections_of(real_field(3));
  const std::string repeated = message_from({u[0], u[1], u[2], u[3], u[4], u[5], v[2], v[3], v[4], v[5]});
  std::string why;
  const std::string large = packed_field(2, {"grid_simple", 16}, &why) + packed_field(3, {"grid_simple", 16}, &why);
  ASSERT_TRUE(why.empty()) << why;
  for (const int set : {0, 1, 2}) {
    const std::string bytes = set == 0 ? three_hours() : set == 1 ? repeated + real_field(2) : large;
    std::vector<std::string_view> told;
    auto dec = make_eccodes_decoder([&](std::string_view m) { told.push_back(m); });
    auto r = scan_grib(bytes, *dec);
    ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << text_of(r);
    std::vector<std::string_view> messages;
    for (std::size_t at = 0; at < bytes.size();) {
      std::uint64_t len = 0;
      for (int k = 8; k < 16; ++k) len = (len << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
      messages.push_back(std::string_view(bytes).substr(at, static_cast<std::size_t>(len)));
      at += static_cast<std::size_t>(len);
    }
    ASSERT_EQ(messages.size(), set == 0 ? 6u : 2u);
    const std::size_t walked = 2 * messages.size();
    ASSERT_GT(told.size(), walked);
    for (std::size_t k = 0; k < walked; ++k) {
      EXPECT_EQ(told[k].data(), messages[k % messages.size()].data()) << set << ", " << k;
      EXPECT_EQ(told[k].size(), messages[k % messages.size()].size()) << set << ", " << k;
    }
    EXPECT_EQ(told[walked].data(), bytes.data());
    EXPECT_EQ(told[walked].size(), bytes.size());
    // The last message is still being read at the end; the repeated one is read from copies.
    std::vector<std::string_view> want, whole;
    if (set != 1) want.assign(messages.begin(), messages.end() - 1);
    std::vector<int> parts(messages.size(), 0);
    const char* last = bytes.data();
    for (std::size_t k = walked + 1; k < told.size(); ++k) {
      const auto m = std::find_if(messages.begin(), messages.end(), [&](std::string_view x) {
        return told[k].data() >= x.data() && told[k].data() + told[k].size() <= x.data() + x.size();
      });
      ASSERT_NE(m, messages.end()) << k;
      EXPECT_GE(told[k].data() + told[k].size(), last) << k;  // in order
      last = told[k].data() + told[k].size();
      if (told[k].data() == m->data() && told[k].size() == m->size()) whole.push_back(told[k]);
      else ++parts[static_cast<std::size_t>(m - messages.begin())];
    }
    ASSERT_EQ(whole.size(), want.size()) << set;
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(whole[k].data(), want[k].data()) << k;
    // 259,920 integers of 16 bits: their data section is told of in two parts.
    for (int p : parts) EXPECT_EQ(p, set == 2 ? 2 : 0) << set;
  }
}

// A file read from disk, its pages let go behind the reader, gives what its bytes give; what
// can't be read as a file is refused as read_file refuses it.
TEST(GribFile, AFileReadsAsItsBytes) {
  const std::string set = three_hours();
  const std::string path = temp_path("set.grib2");
  std::ofstream(path, std::ios::binary).write(set.data(), static_cast<std::streamsize>(set.size()));
  auto from_file = scan_grib_file(path);
  ASSERT_TRUE(from_file.ok()) << from_file.message();
  auto from_bytes = scan_grib(set);
  ASSERT_TRUE(std::holds_alternative<ForecastGrid>(*from_file)) << text_of(*from_file);
  const auto& a = std::get<ForecastGrid>(*from_file);
  const auto& b = std::get<ForecastGrid>(from_bytes);
  ASSERT_EQ(a.steps.size(), 3u);
  ASSERT_EQ(a.steps.size(), b.steps.size());
  EXPECT_EQ(a.made, b.made);
  for (std::size_t s = 0; s < a.steps.size(); ++s) {
    EXPECT_EQ(a.steps[s].time, b.steps[s].time);
    ASSERT_EQ(a.steps[s].u.size(), 20000u);
    for (std::size_t k = 0; k < a.steps[s].u.size(); ++k) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.steps[s].u[k]), std::bit_cast<std::uint32_t>(b.steps[s].u[k])) << s << " " << k;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.steps[s].v[k]), std::bit_cast<std::uint32_t>(b.steps[s].v[k])) << s << " " << k;
    }
  }
  // Read a second time, from the same file: the pages let go come back as they were.
  auto again = scan_grib_file(path);
  ASSERT_TRUE(again.ok() && std::holds_alternative<ForecastGrid>(*again));
  EXPECT_EQ(std::get<ForecastGrid>(*again).steps[2].v[19999], b.steps[2].v[19999]);
  std::remove(path.c_str());

  const std::string empty = temp_path("empty.grib2");
  std::ofstream(empty, std::ios::binary).flush();
  auto e = scan_grib_file(empty);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(text_of(*e), grib_error_text({GribErrorKind::NotGrib, {}}));
  // One byte over the limit is too big without a byte being read (the file is sparse).
  ASSERT_EQ(truncate(empty.c_str(), static_cast<off_t>(kGribFileLimit + 1)), 0);
  auto big = scan_grib_file(empty);
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(text_of(*big), grib_error_text({GribErrorKind::TooBig, {}}));
  std::remove(empty.c_str());

  auto missing = scan_grib_file(temp_path("missing.grib2"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("cannot open"), std::string::npos) << missing.message();
  auto folder = scan_grib_file(std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.message().find("it is a folder"), std::string::npos) << folder.message();
}

// Large fields read from a file, their integers copied from it a window at a time, give ecCodes'
// own value at every point, in simple packing at several widths and in complex packing with
// differences of each order.
TEST(GribFile, LargeFieldsFromAFileAreEccodesOwnValues) {
  struct Case {
    const char* name;
    Packing packing;
    int order;  // differences made here, of this order (0: none)
  };
  const Case cases[] = {
      {"simple, 16 bits", {"grid_simple", 16}, 0},
      {"simple, 12 bits", {"grid_simple", 12}, 0},
      {"simple, 7 bits", {"grid_simple", 7}, 0},
      {"complex, 12 bits", {"grid_complex", 12}, 0},
      {"complex with differences", {"grid_complex_spatial_differencing", 16}, 0},
      {"complex, first-order differences", {"grid_simple", 16}, 1},
      {"complex, second-order differences", {"grid_simple", 16}, 2},
  };
  const std::string path = temp_path("large.grib2");
  for (const auto& c : cases) {
    std::string why, bytes;
    for (long number : {2L, 3L}) {
      std::string m = packed_field(number, c.packing, &why);
      ASSERT_FALSE(m.empty()) << c.name << ": " << why;
      if (c.order) {
        std::vector<std::int64_t> h(720 * 361);
        for (std::size_t q = 0; q < h.size(); ++q) h[q] = (q * q / 7 + q % 13 * 1000 + static_cast<std::size_t>(number)) % 65536;
        m = test_differenced_message(m, c.order, h, -6, -11);
      }
      bytes += m;
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto ref = eccodes_values(bytes);
    ASSERT_EQ(ref.size(), 2u) << c.name;
    auto r = scan_grib_file(path);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_TRUE(std::holds_alternative<ForecastGrid>(*r)) << c.name << ": " << text_of(*r);
    const auto& g = std::get<ForecastGrid>(*r);
    const FieldValues* got[2] = {&g.steps[0].u, &g.steps[0].v};
    for (int k = 0; k < 2; ++k) {
      EXPECT_TRUE(got[k]->packed()) << c.name;
      ASSERT_EQ(got[k]->size(), ref[k].size()) << c.name;
      int differ = 0;
      for (std::size_t q = 0; q < ref[k].size(); ++q) differ += !same_bits((*got[k])[q], ref[k][q]);
      EXPECT_EQ(differ, 0) << c.name << ", component " << k;
    }
  }
  std::remove(path.c_str());
}

namespace {

// A wind field on a small Lambert conformal grid (HRRR's cone, 90 km nodes) made with ecCodes:
// first point (la1, lo1 in millionths of a degree), scanning mode and the values in the
// message's order. Empty when ecCodes takes a key badly.
std::string lambert_field(long number, long scan, long la1, long lo1, long nx, long ny, std::vector<double> values) {
  codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "GRIB2");
  if (!h) return {};
  bool ok = true;
  auto set = [&](const char* k, long v) { ok = ok && codes_set_long(h, k, v) == 0; };
  set("gridDefinitionTemplateNumber", 30);
  set("shapeOfTheEarth", 6);
  set("Nx", nx);
  set("Ny", ny);
  set("latitudeOfFirstGridPoint", la1);
  set("longitudeOfFirstGridPoint", lo1);
  set("LaD", 38500000);
  set("LoV", 262500000);
  set("Latin1", 38500000);
  set("Latin2", 38500000);
  set("Dx", 90000000);
  set("Dy", 90000000);
  set("scanningMode", scan);
  set("resolutionAndComponentFlags", 0);
  set("discipline", 0);
  set("parameterCategory", 2);
  set("parameterNumber", number);
  set("typeOfFirstFixedSurface", 103);
  set("scaleFactorOfFirstFixedSurface", 0);
  set("scaledValueOfFirstFixedSurface", 10);
  set("dataDate", 20261219);
  set("dataTime", 600);
  set("indicatorOfUnitOfTimeRange", 1);
  set("forecastTime", 0);
  ok = ok && codes_set_double_array(h, "values", values.data(), values.size()) == 0;
  const void* msg = nullptr;
  std::size_t len = 0;
  ok = ok && codes_get_message(h, &msg, &len) == 0;
  std::string out = ok ? std::string(static_cast<const char*>(msg), len) : std::string();
  codes_handle_delete(h);
  return out;
}

// ecCodes' own position of every node of a message, in the message's order.
std::vector<std::pair<double, double>> eccodes_positions(const std::string& bytes) {
  std::vector<std::pair<double, double>> out;
  codes_handle* h = codes_handle_new_from_message(nullptr, bytes.data(), bytes.size());
  if (!h) return out;
  int err = 0;
  codes_iterator* it = codes_grib_iterator_new(h, 0, &err);
  double lat, lon, value;
  while (it && codes_grib_iterator_next(it, &lat, &lon, &value)) out.emplace_back(lat, lon);
  if (it) codes_grib_iterator_delete(it);
  codes_handle_delete(h);
  return out;
}

}  // namespace

// One wind field on one Lambert grid, written in each scanning order (the first point at the
// corner the order starts from): every node samples to its own value, so rows and columns run
// the way the flags say. Node positions come from ecCodes for the south-west-first order only:
// its iterator (2.28) runs a Lambert grid's rows northward whatever the flags say.
TEST(GribLambert, ScanningFlags) {
  const long nx = 7, ny = 5, la1 = 38000000, lo1 = 250000000;
  auto value = [&](long number, long i, long j) { return static_cast<double>(i + 10 * j + 100 * (number - 2)); };
  std::vector<double> plain;
  for (long j = 0; j < ny; ++j)
    for (long i = 0; i < nx; ++i) plain.push_back(value(2, i, j));
  const auto where = eccodes_positions(lambert_field(2, 0x40, la1, lo1, nx, ny, plain));
  ASSERT_EQ(where.size(), static_cast<std::size_t>(nx * ny));
  for (long scan : {0x40L, 0x00L, 0xC0L, 0x80L}) {
    const bool westward = scan & 0x80, northward = scan & 0x40;
    // The node of the grid (south-west first) at a place in the message.
    auto node = [&](long mi, long mj) { return std::pair{westward ? nx - 1 - mi : mi, northward ? mj : ny - 1 - mj}; };
    const auto [fi, fj] = node(0, 0);
    const auto& first = where[static_cast<std::size_t>(fj * nx + fi)];
    std::string both;
    for (long number : {2L, 3L}) {
      std::vector<double> in_order;
      for (long mj = 0; mj < ny; ++mj)
        for (long mi = 0; mi < nx; ++mi) in_order.push_back(value(number, node(mi, mj).first, node(mi, mj).second));
      const long lon = std::lround((first.second < 0 ? first.second + 360 : first.second) * 1e6);
      const std::string m = lambert_field(number, scan, std::lround(first.first * 1e6), lon, nx, ny, in_order);
      ASSERT_FALSE(m.empty()) << "ecCodes refused scanning mode " << scan;
      both += m;
    }
    auto r = scan_grib(both);
    ASSERT_TRUE(std::holds_alternative<ForecastGrid>(r)) << scan << ": " << text_of(r);
    const auto& g = std::get<ForecastGrid>(r);
    ASSERT_EQ(g.steps.size(), 1u);
    for (long j = 1; j + 1 < ny; ++j)
      for (long i = 1; i + 1 < nx; ++i) {
        const auto& [lat, lon] = where[static_cast<std::size_t>(j * nx + i)];
        auto s = sample_grid(g, lat, lon, g.steps[0].time);
        ASSERT_TRUE(s) << "scanning mode " << scan << ", node " << i << "," << j;
        EXPECT_NEAR(s->u, value(2, i, j), 1e-3) << "scanning mode " << scan << ", node " << i << "," << j;
        EXPECT_NEAR(s->v, value(3, i, j), 1e-3) << "scanning mode " << scan << ", node " << i << "," << j;
      }
  }
}
