// A field's integers read straight from its data section, for the packings that store them
// plainly: simple packing and complex packing, with or without spatial differencing. The kept
// field is filled as the section is read, with no list of doubles or longs between them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "weather/weather.h"

namespace navorin::weather {

namespace {

std::uint64_t be(std::string_view b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

// Bits from the top of each octet on, up to 32 at a time; `at` and `end` count bits. Given a
// copier, the bytes are never read where they lie: a window of them at a time is copied into
// `window`, which the copies of a reader share.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes, const CopyBytes* copy = nullptr,
                     std::vector<unsigned char>* window = nullptr)
      : bytes_(bytes), size_(bytes.size()), end_(bytes.size() * 8), copy_(copy && window ? copy : nullptr), window_(window) {
    if (!copy_) {
      p_ = reinterpret_cast<const unsigned char*>(bytes.data());
      at_lo_ = reinterpret_cast<std::uintptr_t>(p_);
      hi_ = size_;
    }
  }
  std::uint64_t left() const { return end_ - at_; }
  std::size_t octets_read() const { return static_cast<std::size_t>(at_ / 8); }
  bool failed() const { return failed_; }
  void skip(std::uint64_t bits) { at_ += bits; }
  void to_octet() { at_ = (at_ + 7) / 8 * 8; }
  // A stretch of bits the window holds, read without checks.
  struct Run {
    std::uintptr_t at_lo;
    std::uint64_t at;
    std::uint32_t get(unsigned n) {  // 1 to 32 bits
      std::uint64_t w;
      std::memcpy(&w, reinterpret_cast<const void*>(at_lo + static_cast<std::size_t>(at >> 3)), 8);
      w = __builtin_bswap64(w) << (at & 7);
      at += n;
      return static_cast<std::uint32_t>(w >> (64 - n));
    }
  };
  // The next `bits` bits as a run, where the window holds them and the 8 octets a read looks at
  // (moved on to hold them where it can); none else. The reader goes on with end_run.
  std::optional<Run> run(std::uint64_t bits) {
    if (((at_ + bits) >> 3) + 8 > hi_) {
      if (!copy_ || hi_ == size_ || bits / 8 + 16 > window_->size()) return std::nullopt;
      slide(static_cast<std::size_t>(at_ >> 3));
      if (((at_ + bits) >> 3) + 8 > hi_) return std::nullopt;
    }
    return Run{at_lo_, at_};
  }
  void end_run(const Run& r) { at_ = r.at; }
  // The caller has checked that `n` bits are left.
  std::uint32_t get(unsigned n) {
    if (n == 0) return 0;
    const std::size_t byte = static_cast<std::size_t>(at_ >> 3);
    if (byte + 8 > hi_) [[unlikely]] return get_near_end(byte, n);
    std::uint64_t w;
    std::memcpy(&w, reinterpret_cast<const void*>(at_lo_ + byte), 8);
    return take(__builtin_bswap64(w), n);
  }

 private:
  std::uint32_t take(std::uint64_t w, unsigned n) {
    const unsigned shift = static_cast<unsigned>(at_ & 7);
    at_ += n;
    return static_cast<std::uint32_t>((w << shift) >> (64 - n));
  }

  // Near the end of the window: the window moves on to start at `byte` (the reader only goes
  // forward), or, at the end of the bytes, the octets past them read as zeros.
  std::uint32_t get_near_end(std::size_t byte, unsigned n) {
    if (copy_ && hi_ < size_) slide(byte);
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < 8; ++k) w = w << 8 | (byte + k < hi_ ? p_[byte + k - lo_] : 0);
    return take(w, n);
  }

  void slide(std::size_t byte) {
    lo_ = byte;
    hi_ = std::min(size_, byte + window_->size());
    p_ = window_->data();
    at_lo_ = reinterpret_cast<std::uintptr_t>(p_) - lo_;
    if (!(*copy_)(bytes_.substr(lo_, hi_ - lo_), reinterpret_cast<char*>(window_->data()))) {
      failed_ = true;
      std::fill(window_->begin(), window_->end(), 0);
    }
  }

  std::string_view bytes_;
  const unsigned char* p_ = nullptr;  // the octets from lo_ to hi_
  std::uintptr_t at_lo_ = 0;          // where octet 0 would be: p_ less lo_
  std::size_t size_, lo_ = 0, hi_ = 0;
  std::uint64_t end_, at_ = 0;
  const CopyBytes* copy_;
  std::vector<unsigned char>* window_;
  bool failed_ = false;
};

// The window a field's integers are copied through: small, so that reading a field costs
// hardly more than the field kept.
constexpr std::size_t kWindow = 64 << 10;

// How far the data section has been read is told every so many octets, so that the pages behind
// the reader can be let go while the field is still being read.
constexpr std::size_t kTellEvery = 256 << 10;

std::optional<std::vector<std::uint16_t>> simple(std::string_view sec5, std::string_view data, std::size_t n,
                                                 const ReadPast& read_past, const CopyBytes* copy) {
  const unsigned bits = static_cast<unsigned char>(sec5[19]);
  if (bits < 1 || bits > 16 || data.size() < (n * bits + 7) / 8) return std::nullopt;
  std::vector<std::uint16_t> x;
  x.reserve(n);  // its pages are touched as the file's are let go
  std::vector<unsigned char> window(copy && bits != 16 ? kWindow : 0);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  BitReader r(data, copy, &window);
  const std::size_t chunk = kTellEvery * 8 / bits;
  for (std::size_t from = 0; from < n; from += chunk) {
    const std::size_t to = std::min(n, from + chunk);
    x.resize(to);
    if (bits == 16) {
      for (std::size_t q = from; q < to;) {
        // Copied, the octets land where their integers go, and each is turned about in place.
        const std::size_t m = copy ? std::min(to - q, kWindow / 2) : to - q;
        const unsigned char* s = p + 2 * q;
        if (copy) {
          if (!(*copy)(data.substr(2 * q, 2 * m), reinterpret_cast<char*>(x.data() + q))) return std::nullopt;
          s = reinterpret_cast<const unsigned char*>(x.data() + q);
        }
        for (std::size_t i = 0; i < m; ++i) x[q + i] = static_cast<std::uint16_t>(s[2 * i] << 8 | s[2 * i + 1]);
        q += m;
      }
      if (read_past) read_past(2 * to);
    } else {
      for (std::size_t q = from; q < to; ++q) x[q] = static_cast<std::uint16_t>(r.get(bits));
      if (r.failed()) return std::nullopt;
      if (read_past) read_past(r.octets_read());
    }
  }
  return x;
}

// The groups of a field in complex packing (template 2) or complex packing with spatial
// differencing (template 3), for `n` values: each group a reference, a width and a length,
// after the first values and the smallest difference (each in `octets` octets, sign and
// magnitude) where there are differences. None where they can't be right: groups that hold
// other than `n` values or run past the section (ecCodes ends the program on groups that hold
// too many), or widths and orders GRIB2 doesn't have.
struct Groups {
  unsigned order = 0;
  std::int64_t first[2] = {0, 0}, least = 0;
  std::vector<std::uint32_t> refs, widths, lengths;  // no references where they pass 32 bits
  BitReader values;                                  // at the first group's values
};

std::optional<Groups> groups_of(std::string_view sec5, std::string_view data, std::size_t n, bool differenced,
                                const CopyBytes* copy = nullptr, std::vector<unsigned char>* window = nullptr) {
  if (sec5.size() < (differenced ? 49u : 47u)) return std::nullopt;
  const unsigned ref_bits = static_cast<unsigned char>(sec5[19]);
  const std::uint64_t g = be(sec5, 31, 4);
  const std::uint64_t width_ref = static_cast<unsigned char>(sec5[35]);
  const unsigned width_bits = static_cast<unsigned char>(sec5[36]);
  const std::uint64_t length_ref = be(sec5, 37, 4), length_step = static_cast<unsigned char>(sec5[41]);
  const std::uint64_t last_length = be(sec5, 42, 4);
  const unsigned length_bits = static_cast<unsigned char>(sec5[46]);
  const unsigned order = differenced ? static_cast<unsigned char>(sec5[47]) : 0;
  const unsigned octets = differenced ? static_cast<unsigned char>(sec5[48]) : 0;
  if (g < 1 || g > n || width_bits > 32 || length_bits > 32 || order > 2 || (order && (octets < 1 || octets > 4)))
    return std::nullopt;
  Groups out{order, {0, 0}, 0, {}, {}, {}, BitReader(data, copy, window)};
  BitReader& r = out.values;
  if (order) {
    if (r.left() < 8ull * octets * (order + 1)) return std::nullopt;
    const unsigned b = 8 * octets;
    for (unsigned k = 0; k < order; ++k) out.first[k] = r.get(b);  // past 16 bits when negative
    const std::uint32_t sign = r.get(1), magnitude = r.get(b - 1);
    out.least = sign ? -static_cast<std::int64_t>(magnitude) : magnitude;
  }
  if (r.left() < g * ref_bits) return std::nullopt;
  if (ref_bits <= 32) {
    out.refs.resize(g);
    for (auto& v : out.refs) v = r.get(ref_bits);
  } else {
    r.skip(g * ref_bits);
  }
  r.to_octet();
  if (r.left() < g * width_bits) return std::nullopt;
  out.widths.resize(g);
  for (auto& v : out.widths) {
    v = static_cast<std::uint32_t>(width_ref + r.get(width_bits));
    if (v > 32) return std::nullopt;
  }
  r.to_octet();
  if (r.left() < g * length_bits) return std::nullopt;
  out.lengths.resize(g);
  std::uint64_t total = 0, value_bits = 0;
  for (std::uint64_t k = 0; k < g; ++k) {
    const std::uint64_t scaled = length_ref + length_step * r.get(length_bits);
    const std::uint64_t len = k + 1 == g ? last_length : scaled;
    if (len > n) return std::nullopt;
    out.lengths[k] = static_cast<std::uint32_t>(len);
    total += len;
    value_bits += len * out.widths[k];
  }
  r.to_octet();
  if (total != n || r.left() < value_bits || r.failed()) return std::nullopt;
  return out;
}

// Complex packing without missing values: each group's integers on its reference, then the
// differences summed back, every integer checked to fit 16 bits.
std::optional<std::vector<std::uint16_t>> complex(std::string_view sec5, std::string_view data, std::size_t n,
                                                  bool differenced, const ReadPast& read_past, const CopyBytes* copy) {
  std::vector<unsigned char> window(copy ? kWindow : 0);
  auto groups = groups_of(sec5, data, n, differenced, copy, &window);
  if (!groups || groups->refs.empty() || static_cast<unsigned char>(sec5[19]) < 1 || sec5[22] != 0)
    return std::nullopt;  // missing values are left to ecCodes
  // Named one by one, not bound as a structure: clang cannot capture structured bindings.
  const Groups& gs = *groups;
  const unsigned order = gs.order;
  const std::int64_t* first = gs.first;
  const std::int64_t least = gs.least;
  const auto& refs = gs.refs;
  const auto& widths = gs.widths;
  const auto& lengths = gs.lengths;
  const BitReader& values = gs.values;
  BitReader r = values;
  const std::size_t g = lengths.size();
  std::vector<std::uint16_t> x;
  x.reserve(n);  // its pages are touched as the file's are let go
  std::int64_t before = 0, before2 = 0;  // the last two integers, for the differences
  std::size_t q = 0, told = 0;
  // One group's integers from `next`; false where one doesn't fit 16 bits.
  auto group = [&](std::uint32_t len, std::int64_t ref, auto&& next) {
    std::uint16_t* out = x.data();
    for (std::uint32_t m = 0; m < len; ++m, ++q) {
      std::int64_t v = ref + next();
      if (order == 1) v = q == 0 ? first[0] : v + least + before;
      if (order == 2) v = q < 2 ? first[q] : v + least + 2 * before - before2;
      if (v < 0 || v > 0xffff) return false;
      out[q] = static_cast<std::uint16_t>(v);
      before2 = before;
      before = v;
    }
    return true;
  };
  for (std::uint64_t k = 0; k < g; ++k) {
    if (read_past && r.octets_read() - told >= kTellEvery) read_past(told = r.octets_read());
    const std::uint32_t len = lengths[k];
    x.resize(q + len);
    const unsigned w = widths[k];
    const std::int64_t ref = refs[k];
    bool fits;
    if (w == 0) {
      fits = group(len, ref, [] { return std::uint32_t{0}; });
    } else if (auto run = r.run(std::uint64_t{len} * w)) {
      fits = group(len, ref, [&] { return run->get(w); });
      r.end_run(*run);
    } else {
      fits = group(len, ref, [&] { return r.get(w); });
    }
    if (!fits) return std::nullopt;
  }
  if (r.failed()) return std::nullopt;
  return x;
}

}  // namespace

bool packed_groups_fit(std::string_view sec5, std::string_view sec7) {
  if (sec5.size() < 11) return true;
  const auto form = be(sec5, 9, 2);
  if (form != 2 && form != 3) return true;
  return sec7.size() >= 5 &&
         groups_of(sec5, sec7.substr(5), static_cast<std::size_t>(be(sec5, 5, 4)), form == 3).has_value();
}

std::optional<std::vector<std::uint16_t>> packed_integers(std::string_view sec5, std::string_view sec7,
                                                          std::size_t n, const ReadPast& read_past, const CopyBytes& copy) {
  if (sec5.size() < 21 || sec7.size() < 5 || be(sec5, 5, 4) != n) return std::nullopt;
  const std::string_view data = sec7.substr(5);
  // Told in octets of section 7, its first five included.
  const ReadPast past = read_past ? ReadPast([&](std::size_t k) { read_past(5 + k); }) : ReadPast();
  const CopyBytes* from = copy ? &copy : nullptr;
  switch (be(sec5, 9, 2)) {
    case 0: return simple(sec5, data, n, past, from);
    case 2: return complex(sec5, data, n, false, past, from);
    case 3: return complex(sec5, data, n, true, past, from);
    default: return std::nullopt;
  }
}

}  // namespace navorin::weather
