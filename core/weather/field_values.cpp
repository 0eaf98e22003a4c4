// Keeping a decoded field: as the file's packed integers where they give back every value
// exactly, else as floats. Built without floating-point traps assumed, so that the check of
// every value compiles to vector code (no result depends on traps).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "weather/weather.h"

namespace navorin::weather {

namespace {

// Processor-specific copies are chosen by an ifunc resolver, which runs before the sanitizers'
// runtimes are ready; sanitized builds take the plain copy, and so do processors other than
// x86-64. No copy fuses operations (this file is built without), so every copy gives the same.
#if !defined(__x86_64__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define NAVORIN_WIDE_CLONES
#else
#define NAVORIN_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The first pass of keep_decoded: the guessed integers into x, and whether any value differs
// from its guess's double (bad) or single-precision sum (single_bad).
NAVORIN_WIDE_CLONES void guess_integers(const double* values, std::size_t n, FieldValues::Scaling sc, double per_value,
                                        double offset, float fb, float fr, std::uint16_t* x, std::uint64_t& bad_io,
                                        std::uint32_t& single_bad_io) {
  std::uint64_t bad = 0;
  std::uint32_t single_bad = 0;
  for (std::size_t q = 0; q < n; ++q) {
    const double v = values[q];
    const double t = std::min(65535.0, std::max(0.0, v * per_value - offset + 0.5));  // NaN gives 0
    const auto c = static_cast<std::uint16_t>(static_cast<std::int32_t>(t));
    const double y = (static_cast<double>(c) * sc.binary + sc.reference) * sc.decimal;
    bad |= std::bit_cast<std::uint64_t>(y) ^ std::bit_cast<std::uint64_t>(v);
    single_bad |= std::bit_cast<std::uint32_t>(FieldValues::unpack_single(c, fb, fr)) ^
                  std::bit_cast<std::uint32_t>(static_cast<float>(y));
    x[q] = c;
  }
  bad_io |= bad;
  single_bad_io |= single_bad;
}

// Whether the single-precision sum gives any integer's value otherwise than the double formula.
NAVORIN_WIDE_CLONES std::uint32_t single_differs(const std::uint16_t* x, std::size_t n, FieldValues::Scaling sc,
                                                 float fb, float fr) {
  std::uint32_t differ = 0;
  for (std::size_t q = 0; q < n; ++q)
    differ |= std::bit_cast<std::uint32_t>(FieldValues::unpack_single(x[q], fb, fr)) ^
              std::bit_cast<std::uint32_t>(FieldValues::unpack(x[q], sc));
  return differ;
}

}  // namespace

FieldValues keep_integers(std::vector<std::uint16_t> x, FieldValues::Scaling sc) {
  const auto fb = static_cast<float>(sc.binary), fr = static_cast<float>(sc.reference);
  const bool single =
      sc.decimal == 1 && fb == sc.binary && fr == sc.reference && !single_differs(x.data(), x.size(), sc, fb, fr);
  return FieldValues(std::move(x), sc, FieldValues::kNoMissing, single);
}

double decimal_scale(long d) {
  double r = 1;
  for (long k = 0; k < d; ++k) r /= 10;
  for (long k = 0; k > d; --k) r *= 10;
  return r;
}

FieldValues keep_decoded(std::span<const double> values, std::optional<double> missing,
                         std::optional<FieldValues::Scaling> scaling, std::size_t pack_from) {
  const std::size_t n = values.size();
  if (n >= pack_from && scaling && std::isfinite(scaling->reference) && scaling->binary > 0 && scaling->decimal > 0 &&
      std::isfinite(scaling->binary) && std::isfinite(scaling->decimal)) {
    const FieldValues::Scaling sc = *scaling;
    const bool has_missing = missing.has_value();
    const double missing_value = missing.value_or(0);
    const double per_value = 1 / (sc.binary * sc.decimal), offset = sc.reference / sc.binary;
    auto bits = [&](std::uint32_t x) { return std::bit_cast<std::uint32_t>(FieldValues::unpack(static_cast<std::uint16_t>(x), sc)); };
    // Each integer is guessed from its value and kept only if the formula gives that value back
    // as the same float. Without a bitmap the first pass has no branches, so that it compiles to
    // vector code, and asks for the decoder's very double (which it gives where it works the
    // value out as the formula does); anything else (a missing point, another double, a guess
    // rounded the wrong way) sends the field through the second pass, which marks missing
    // points, compares floats and tries the neighbours of each guess.
    std::vector<std::uint16_t> x(n);
    std::uint64_t bad = has_missing ? 1 : 0;
    std::uint32_t any_missing = 0, top_used = 0;
    const auto fb = static_cast<float>(sc.binary), fr = static_cast<float>(sc.reference);
    std::uint32_t single_bad = sc.decimal == 1 && fb == sc.binary && fr == sc.reference ? 0 : 1;
    if (!has_missing) guess_integers(values.data(), n, sc, per_value, offset, fb, fr, x.data(), bad, single_bad);
    if (bad) single_bad = 1;
    if (bad) {
      bad = top_used = 0;
      single_bad = 1;  // the shorter sum isn't tried where the first pass wasn't enough
      for (std::size_t q = 0; q < n && !bad; ++q) {
        const double v = values[q];
        if (has_missing && v == missing_value) {
          any_missing = 1;
          x[q] = 0xffff;
          continue;
        }
        const std::uint32_t want = std::bit_cast<std::uint32_t>(static_cast<float>(v));
        const double t = std::min(65535.0, std::max(0.0, v * per_value - offset + 0.5));
        const auto c = static_cast<std::uint32_t>(t);
        if (bits(c) == want) {
          x[q] = static_cast<std::uint16_t>(c);
        } else if (c > 0 && bits(c - 1) == want) {
          x[q] = static_cast<std::uint16_t>(c - 1);
        } else if (c < 0xffff && bits(c + 1) == want) {
          x[q] = static_cast<std::uint16_t>(c + 1);
        } else {
          bad = 1;
        }
        top_used |= x[q] == 0xffff;
      }
    }
    // Missing points are marked with the top integer, so it must not also be a value.
    if (!bad && !(any_missing && top_used))
      return FieldValues(std::move(x), sc, any_missing ? 0xffff : FieldValues::kNoMissing, !single_bad);
  }
  std::vector<float> out(n);
  for (std::size_t q = 0; q < n; ++q)
    out[q] = (missing && values[q] == *missing) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(values[q]);
  return FieldValues(std::move(out));
}

}  // namespace navorin::weather
