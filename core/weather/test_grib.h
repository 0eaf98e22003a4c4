// GRIB2 wind messages made with ecCodes from its GRIB2 sample, for tests and benchmarks: one
// field of the 2026-12-19 06:00 UTC run on a regular latitude/longitude grid.
#pragma once

#include <eccodes.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace navorin::weather {

struct TestGribField {
  long number = 2;                        // in category 2 (momentum): 2 u, 3 v, 22 gust
  long surface = 103, level = 10;         // 10 m above ground; 1 and 0 for the surface
  long hour = 0;                          // forecast hour
  long ni = 0, nj = 0;                    // points west to east, north to south
  double north = 0, west = 0, south = 0, east = 0;
  double step = 1;                        // degrees between points
  long bits = 0;                          // bits per value; 0 keeps the sample's
  std::vector<double> values;             // ni * nj, rows from the north
};

// The message's bytes; empty, with the refused key in *failed, when ecCodes takes a key badly.
inline std::string test_grib_message(const TestGribField& f, std::string* failed = nullptr) {
  codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "GRIB2");
  if (!h) {
    if (failed) *failed = "the GRIB2 sample";
    return {};
  }
  std::string bad;
  auto set_long = [&](const char* k, long v) {
    if (bad.empty() && codes_set_long(h, k, v) != 0) bad = k;
  };
  auto set_double = [&](const char* k, double v) {
    if (bad.empty() && codes_set_double(h, k, v) != 0) bad = k;
  };
  set_long("discipline", 0);
  set_long("parameterCategory", 2);
  set_long("parameterNumber", f.number);
  set_long("typeOfFirstFixedSurface", f.surface);
  set_long("scaleFactorOfFirstFixedSurface", 0);
  set_long("scaledValueOfFirstFixedSurface", f.level);
  set_long("dataDate", 20261219);
  set_long("dataTime", 600);
  set_long("indicatorOfUnitOfTimeRange", 1);
  set_long("forecastTime", f.hour);
  set_long("Ni", f.ni);
  set_long("Nj", f.nj);
  set_double("latitudeOfFirstGridPointInDegrees", f.north);
  set_double("longitudeOfFirstGridPointInDegrees", f.west);
  set_double("latitudeOfLastGridPointInDegrees", f.south);
  set_double("longitudeOfLastGridPointInDegrees", f.east);
  set_double("iDirectionIncrementInDegrees", f.step);
  set_double("jDirectionIncrementInDegrees", f.step);
  set_long("jScansPositively", 0);
  if (f.bits) set_long("bitsPerValue", f.bits);
  if (bad.empty() && codes_set_double_array(h, "values", f.values.data(), f.values.size()) != 0) bad = "values";
  const void* msg = nullptr;
  std::size_t len = 0;
  if (bad.empty() && codes_get_message(h, &msg, &len) != 0) bad = "the message";
  std::string out = bad.empty() ? std::string(static_cast<const char*>(msg), len) : std::string();
  codes_handle_delete(h);
  if (failed) *failed = bad;
  return out;
}

namespace test_grib_detail {

// Bits written from the top of each octet on.
struct BitWriter {
  std::string out;
  std::size_t at = 0;  // bits written
  void put(std::uint64_t v, unsigned n) {
    for (unsigned k = n; k-- > 0; ++at) {
      if (at % 8 == 0) out += '\0';
      if ((v >> k) & 1) out.back() = static_cast<char>(out.back() | (0x80 >> (at % 8)));
    }
  }
  void to_octet() { at = out.size() * 8; }
};

inline unsigned bits_for(std::uint64_t v) { return v ? 64 - static_cast<unsigned>(__builtin_clzll(v)) : 0; }

}  // namespace test_grib_detail

// `base`, a message of one field, with its field given as the integers `h` (one a point) in
// complex packing with spatial differencing of the given order (1 or 2), which GFS uses and
// ecCodes reads but doesn't write; values are (reference + h * 2^binary). The integers go in
// groups of 1,015, so that the group lengths' bits end one past an octet.
inline std::string test_differenced_message(const std::string& base, int order, const std::vector<std::int64_t>& h,
                                            float reference, int binary) {
  using test_grib_detail::BitWriter;
  using test_grib_detail::bits_for;
  const std::size_t n = h.size(), length = 1015, groups = (n + length - 1) / length;
  std::vector<std::int64_t> d(n, 0);
  for (std::size_t q = static_cast<std::size_t>(order); q < n; ++q)
    d[q] = order == 1 ? h[q] - h[q - 1] : h[q] - 2 * h[q - 1] + h[q - 2];
  const std::int64_t least = *std::min_element(d.begin() + order, d.end());
  std::vector<std::uint64_t> x(n, 0), refs(groups), widths(groups);
  for (std::size_t q = static_cast<std::size_t>(order); q < n; ++q) x[q] = static_cast<std::uint64_t>(d[q] - least);
  for (std::size_t g = 0; g < groups; ++g) {
    const auto from = x.begin() + static_cast<std::ptrdiff_t>(g * length);
    const auto to = x.begin() + static_cast<std::ptrdiff_t>(std::min(n, (g + 1) * length));
    refs[g] = *std::min_element(from, to);
    widths[g] = bits_for(*std::max_element(from, to) - refs[g]);
  }
  const unsigned ref_bits = std::max(1u, bits_for(*std::max_element(refs.begin(), refs.end())));
  const unsigned width_bits = std::max(1u, bits_for(*std::max_element(widths.begin(), widths.end())));
  BitWriter s5;
  auto octets = [&](std::uint64_t v, unsigned k) { s5.put(v, 8 * k); };
  const auto e = static_cast<std::uint64_t>(binary < 0 ? 0x8000 | -binary : binary);  // sign and magnitude
  octets(49, 4), octets(5, 1), octets(n, 4), octets(3, 2);
  octets(std::bit_cast<std::uint32_t>(reference), 4), octets(e, 2), octets(0, 2);  // D = 0
  octets(ref_bits, 1), octets(0, 1), octets(1, 1), octets(0, 1), octets(0, 4), octets(0, 4);
  octets(groups, 4), octets(0, 1), octets(width_bits, 1), octets(length, 4), octets(1, 1);
  octets(n - (groups - 1) * length, 4), octets(1, 1), octets(static_cast<unsigned>(order), 1), octets(3, 1);
  BitWriter s7;
  s7.put(0, 40);  // the section's length and number, filled in below
  for (int k = 0; k < order; ++k) s7.put(static_cast<std::uint64_t>(h[static_cast<std::size_t>(k)]), 24);
  s7.put(least < 0, 1), s7.put(static_cast<std::uint64_t>(least < 0 ? -least : least), 23);
  for (auto r : refs) s7.put(r, ref_bits);
  s7.to_octet();
  for (auto w : widths) s7.put(w, width_bits);
  s7.to_octet();
  for (std::size_t g = 0; g < groups; ++g) s7.put(0, 1);  // every group but the last as long as the reference
  s7.to_octet();
  for (std::size_t q = 0; q < n; ++q) s7.put(x[q] - refs[q / length], static_cast<unsigned>(widths[q / length]));
  const std::uint64_t len7 = s7.out.size();
  for (int k = 0; k < 4; ++k) s7.out[static_cast<std::size_t>(k)] = static_cast<char>(len7 >> (24 - 8 * k));
  s7.out[4] = 7;
  // The base's sections, 5 and 7 replaced, under a new length.
  std::string body;
  for (std::size_t at = 16; at + 4 < base.size();) {
    std::size_t len = 0;
    for (int k = 0; k < 4; ++k) len = len << 8 | static_cast<unsigned char>(base[at + static_cast<std::size_t>(k)]);
    const char num = base[at + 4];
    body += num == 5 ? s5.out : num == 7 ? s7.out : base.substr(at, len);
    at += len;
  }
  std::string m = base.substr(0, 8);
  const std::uint64_t total = 16 + body.size() + 4;
  for (int k = 7; k >= 0; --k) m += static_cast<char>((total >> (8 * k)) & 0xff);
  return m + body + "7777";
}

}  // namespace navorin::weather
