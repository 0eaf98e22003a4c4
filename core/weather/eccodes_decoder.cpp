// The GRIB2 decoder on ecCodes. ecCodes keeps process-wide state (its context, definition
// caches), so every call into it holds one lock.
#include <eccodes.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <limits>
#include <memory>
#include <mutex>

#include "weather/weather.h"

namespace navorin::weather {

namespace {

std::mutex& eccodes_lock() {
  static std::mutex m;
  return m;
}

std::string codes_words(int err) {
  const char* m = codes_get_error_message(err);
  return m ? std::string(m) : std::string("error ") + std::to_string(err);
}

std::optional<long> get_long(codes_handle* h, const char* key) {
  long v = 0;
  if (codes_get_long(h, key, &v) != CODES_SUCCESS) return std::nullopt;
  return v;
}

bool missing(codes_handle* h, const char* key) {
  int err = 0;
  int m = codes_is_missing(h, key, &err);
  return err != CODES_SUCCESS || m != 0;
}

std::uint64_t big_endian(std::string_view b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

// The sections one field of a message reads: 1 to 7 as they stand at that field, with section
// 6 replaced by the bitmap it refers to (indicator 254: the last one given in the message).
struct FieldParts {
  std::string_view sec[8];
  std::size_t size() const {
    std::size_t n = 16 + 4;
    for (int k = 1; k <= 7; ++k) n += sec[k].size();
    return n;
  }
};

// The shortest each section can be: its fixed octets.
constexpr std::size_t kSectionMin[8] = {0, 21, 5, 14, 9, 11, 6, 5};

// GRIB2 orders a message's sections 1, (2), 3, 4, 5, (6), 7, and a message of several fields
// repeats them from 2, 3 or 4 on. ecCodes' own walk of repeated fields frees memory twice on a
// message that breaks this order (no section 7, a misnumbered section), so each message is
// checked here before ecCodes sees it, and its fields are listed for splitting.
std::optional<std::string> message_fields(std::string_view msg, std::vector<FieldParts>& fields) {
  // Bit n of next[m]: section n may follow section m (0 stands for the indicator).
  constexpr unsigned next[8] = {1u << 1, 1u << 2 | 1u << 3, 1u << 3, 1u << 4, 1u << 5, 1u << 6 | 1u << 7, 1u << 7,
                                1u << 2 | 1u << 3 | 1u << 4};
  const std::string out_of_order = "its sections are out of order";
  FieldParts at;
  std::string_view bitmap;
  int last = 0;
  std::size_t pos = 16;
  while (pos < msg.size() - 4) {
    if (msg.size() - 4 - pos < 5) return std::string("a section is longer than its message");
    const std::uint64_t len = big_endian(msg, pos, 4);
    if (len < 5 || len > msg.size() - 4 - pos) return std::string("a section is longer than its message");
    const int num = static_cast<unsigned char>(msg[pos + 4]);
    if (num < 1 || num > 7 || !(next[last] & (1u << num))) return out_of_order;
    if (len < kSectionMin[num]) return std::string("a section is shorter than GRIB2 allows");
    const std::string_view sec = msg.substr(pos, static_cast<std::size_t>(len));
    if (num == 2) at.sec[2] = sec;
    if (num == 3) at.sec[3] = sec;
    if (num == 4) at.sec[6] = {};  // a field without section 6 has no bitmap
    at.sec[num] = sec;
    if (num == 6) {
      const int indicator = static_cast<unsigned char>(sec[5]);
      if (indicator == 0) bitmap = sec;
      if (indicator == 254) {
        if (bitmap.empty()) return std::string("a field refers to a bitmap its message doesn't have");
        at.sec[6] = bitmap;
      }
    }
    if (num == 7) fields.push_back(at);
    last = num;
    pos += static_cast<std::size_t>(len);
  }
  if (last != 7) return out_of_order;
  return std::nullopt;
}

struct HandleDeleter {
  void operator()(codes_handle* h) const { codes_handle_delete(h); }
};
using Handle = std::unique_ptr<codes_handle, HandleDeleter>;

class EccodesDecoder final : public GribDecoder {
 public:
  EccodesDecoder(std::function<void(std::string_view)> done, CopyBytes copy)
      : done_(std::move(done)), copy_(std::move(copy)) {}
  ~EccodesDecoder() override {
    std::lock_guard lock(eccodes_lock());
    handle_.reset();
  }

  // Each field is read by a handle of its own over a message of one field: a message of one field
  // is read where it lies in the caller's bytes, a message of several is split into copies first.
  // ecCodes' multi-field mode is never used (a copy of one of its fields decodes as the
  // message's first field, and it can't be trusted with malformed messages). A handle holds a
  // few hundred kilobytes of ecCodes' own, so only the field being read has one: the reader
  // goes through the fields in order.
  std::optional<std::string> open(std::string_view bytes) override {
    std::lock_guard lock(eccodes_lock());
    struct Message {
      std::string_view bytes;
      std::vector<FieldParts> fields;
    };
    std::vector<Message> messages;
    std::size_t pos = 0, fields = 0, copied = 0;
    while (bytes.size() - pos >= 16 && bytes.substr(pos, 4) == "GRIB" && static_cast<unsigned char>(bytes[pos + 7]) == 2) {
      const std::uint64_t total = big_endian(bytes, pos + 8, 8);
      if (total < 20 || total > bytes.size() - pos) return std::string("a message is longer than the file");
      Message m{bytes.substr(pos, static_cast<std::size_t>(total)), {}};
      if (m.bytes.substr(m.bytes.size() - 4) != "7777") return std::string("a message doesn't end as GRIB does");
      if (auto bad = message_fields(m.bytes, m.fields)) return bad;
      // A touched page of a mapped file brings in its whole block of the file (up to 2 MiB): the
      // walk lets each message go as it passes it, or it would bring in the whole file.
      if (done_) done_(m.bytes);
      fields += m.fields.size();
      if (fields > kGribFieldLimit) return std::string("it has more than ") + std::to_string(kGribFieldLimit) + " fields";
      // The copies of repeated fields are counted before any is made: a message of tiny
      // repeated fields each copying a large grid or bitmap would otherwise grow a hundredfold.
      if (m.fields.size() > 1)
        for (const auto& f : m.fields) copied += f.size();
      if (copied > 2 * bytes.size() + (std::size_t{1} << 20)) return std::string("its fields repeat too much");
      messages.push_back(std::move(m));
      pos += static_cast<std::size_t>(total);
    }
    split_.clear();
    split_.reserve(copied);  // never grows below, so the views into it stay put
    std::vector<std::string_view> singles;
    singles.reserve(fields);
    for (const auto& m : messages) {
      if (m.fields.size() == 1) {
        singles.push_back(m.bytes);
        continue;
      }
      for (const auto& f : m.fields) {
        const std::size_t start = split_.size(), size = f.size();
        split_.append(m.bytes.substr(0, 8));
        for (int k = 0; k < 8; ++k) split_ += static_cast<char>((static_cast<std::uint64_t>(size) >> (56 - 8 * k)) & 0xff);
        for (int k = 1; k <= 7; ++k) split_.append(f.sec[k]);
        split_ += "7777";
        singles.push_back(std::string_view(split_).substr(start, size));
      }
    }
    handle_.reset();
    current_ = static_cast<std::size_t>(-1);
    fields_ = std::move(singles);
    // The copies of messages of repeated fields have brought some pages in again: all are let go
    // until the reader comes to each.
    if (done_ && pos > 0) done_(bytes.substr(0, pos));
    return std::nullopt;
  }

  std::size_t field_count() const override { return fields_.size(); }

  void walked(std::string_view message) override {
    if (done_) done_(message);
  }

  GribFieldInfo info(std::size_t k) override {
    std::lock_guard lock(eccodes_lock());
    codes_handle* h = at(k);
    if (!h) {
      GribFieldInfo f;
      f.unreadable = true;
      return f;
    }
    return read_info(h);
  }

  std::optional<GribPoints> points(std::size_t k) override {
    std::lock_guard lock(eccodes_lock());
    codes_handle* h = at(k);
    if (!h) return std::nullopt;
    return read_points(h);
  }

  std::variant<FieldValues, std::string> decode(std::size_t k, std::size_t expected) override {
    std::lock_guard lock(eccodes_lock());
    codes_handle* h = at(k);
    if (!h) return std::string("a field can't be read");
    long points = 0;
    if (int e = codes_get_long(h, "numberOfDataPoints", &points)) return codes_words(e);
    if (points < 0 || static_cast<std::size_t>(points) != expected) return std::string("its values don't fill its grid");
    // Sizes stated inside the data section are checked against the grid before unpacking.
    long coded = 0;
    if (codes_get_long(h, "numberOfValues", &coded) == CODES_SUCCESS && (coded < 0 || coded > points))
      return std::string("its values don't fill its grid");
    long bitmap = 0;
    codes_get_long(h, "bitmapPresent", &bitmap);
    // The packings that scale integers (simple, complex, JPEG 2000, PNG, CCSDS) give values as
    // (reference + x * 2^binary) * 10^-decimal; keep_decoded keeps floats where that fails.
    std::optional<FieldValues::Scaling> scaling;
    double reference = 0;
    long binary = 0, decimal = 0;
    if (codes_get_double(h, "referenceValue", &reference) == CODES_SUCCESS &&
        codes_get_long(h, "binaryScaleFactor", &binary) == CODES_SUCCESS &&
        codes_get_long(h, "decimalScaleFactor", &decimal) == CODES_SUCCESS && std::labs(binary) < 128 &&
        std::labs(decimal) < 128)
      scaling = FieldValues::Scaling{reference, std::ldexp(1.0, static_cast<int>(binary)), decimal_scale(decimal)};
    // Where the file stores the field's integers plainly, they are read from it into the kept
    // field: no list of doubles to work out and check again.
    if (!bitmap && coded == points && scaling && std::isfinite(scaling->reference) && expected >= kPackFromPoints)
      if (auto x = file_integers(fields_[k], expected)) return keep_integers(std::move(*x), *scaling);
    if (const auto s = sections_of(fields_[k]); !packed_groups_fit(s.sec[5], s.sec[7]))
      return std::string("its values don't fill its grid");
    constexpr double kMissing = 9.999e20;
    codes_set_double(h, "missingValue", kMissing);
    // Left unset: ecCodes writes every value or fails. One list serves every field: its pages
    // are touched once, not once a field.
    if (values_size_ < expected) {
      values_.reset();
      values_.reset(new double[expected]);
      values_size_ = expected;
    }
    double* vals = values_.get();
    std::size_t n = expected;
    if (int e = codes_get_double_array(h, "values", vals, &n)) return codes_words(e);
    if (n != expected) return std::string("its values don't fill its grid");
    return keep_decoded({vals, n}, bitmap ? std::optional<double>(kMissing) : std::nullopt, scaling);
  }

 private:
  // The handle of field k (none when ecCodes can't read it), made when the reader moves on to
  // it; the one before is let go first, so that its memory is reused.
  codes_handle* at(std::size_t k) {
    if (current_ != k) {
      handle_.reset();
      // The reader goes on to another field: a message of one field read in place is done with.
      if (done_ && current_ < fields_.size() && !in_split(fields_[current_])) done_(fields_[current_]);
      handle_.reset(codes_handle_new_from_message(codes_context_get_default(), fields_[k].data(), fields_[k].size()));
      current_ = k;
    }
    return handle_.get();
  }

  // The integers of a field its message stores plainly (see packed_integers).
  // The sections of a message of one field, by number.
  struct Sections {
    std::string_view sec[8];
  };
  static Sections sections_of(std::string_view msg) {
    Sections s;
    for (std::size_t pos = 16; pos + 5 <= msg.size() - 4;) {  // the sections were checked by open
      const auto len = static_cast<std::size_t>(big_endian(msg, pos, 4));
      s.sec[static_cast<unsigned char>(msg[pos + 4]) & 7] = msg.substr(pos, len);
      pos += len;
    }
    return s;
  }

  // The values read in the caller's bytes are told of as they are read. Where the owner copies
  // them, the message is let go first and its data copied from the file: a page touched in a
  // mapped file brings in the whole block of the file it lies in (up to 2 MiB), which would
  // stay beside the field as it grows.
  std::optional<std::vector<std::uint16_t>> file_integers(std::string_view msg, std::size_t n) {
    const Sections s = sections_of(msg);
    if (copy_ && !in_split(msg)) {
      const std::string sec5(s.sec[5]);
      if (done_) done_(msg);
      return packed_integers(sec5, s.sec[7], n, {}, copy_);
    }
    ReadPast past;
    if (done_ && !in_split(msg)) past = [&](std::size_t k) { done_(s.sec[7].substr(0, k)); };
    return packed_integers(s.sec[5], s.sec[7], n, past);
  }

  static GribFieldInfo read_info(codes_handle* h) {
    GribFieldInfo f;
    f.discipline = get_long(h, "discipline").value_or(-1);
    f.category = get_long(h, "parameterCategory");
    f.number = get_long(h, "parameterNumber");
    f.surface_type = get_long(h, "typeOfFirstFixedSurface");
    f.surface_scale = get_long(h, "scaleFactorOfFirstFixedSurface").value_or(0);
    if (!missing(h, "scaledValueOfFirstFixedSurface")) f.surface_value = get_long(h, "scaledValueOfFirstFixedSurface");
    f.time_unit = get_long(h, "indicatorOfUnitOfTimeRange");
    if (!missing(h, "forecastTime")) f.time_value = get_long(h, "forecastTime");
    f.year = get_long(h, "year").value_or(0);
    f.month = get_long(h, "month").value_or(0);
    f.day = get_long(h, "day").value_or(0);
    f.hour = get_long(h, "hour").value_or(-1);
    f.minute = get_long(h, "minute").value_or(-1);
    f.second = get_long(h, "second").value_or(-1);
    f.grid_template = get_long(h, "gridDefinitionTemplateNumber").value_or(-1);
    if (f.grid_template == 30) {
      const char* keys[] = {"shapeOfTheEarth", "Nx", "Ny", "latitudeOfFirstGridPoint", "longitudeOfFirstGridPoint",
                            "resolutionAndComponentFlags", "LoV", "Dx", "Dy", "scanningMode", "Latin1", "Latin2"};
      long* out[] = {&f.shape, &f.nx, &f.ny, &f.la1, &f.lo1, &f.flags, &f.lov, &f.dx, &f.dy, &f.scan, &f.latin1, &f.latin2};
      f.lambert_ok = true;
      for (std::size_t q = 0; q < std::size(keys); ++q) {
        auto v = get_long(h, keys[q]);
        if (!v) { f.lambert_ok = false; break; }
        *out[q] = *v;
      }
      if (f.shape == 1) {
        auto s = get_long(h, "scaleFactorOfRadiusOfSphericalEarth");
        auto v = get_long(h, "scaledValueOfRadiusOfSphericalEarth");
        if (!s || !v) f.lambert_ok = false;
        else { f.radius_scale = *s; f.radius_value = *v; }
      }
    } else if (f.grid_template == 0) {
      auto ni = get_long(h, "Ni"), nj = get_long(h, "Nj");
      if (ni && nj && !missing(h, "Ni") && !missing(h, "Nj")) {
        f.shape_ok = true;
        f.ni = *ni;
        f.nj = *nj;
      }
    }
    return f;
  }

  // The points of interest come from the grid's own description: its first point, steps and
  // scanning flags, so no list of every point is built.
  static std::optional<GribPoints> read_points(codes_handle* h) {
    double la1, lo1, la2, lo2, di = 0, dj = 0;
    long ni = 0, nj = 0, scan = 0;
    if (codes_get_double(h, "latitudeOfFirstGridPointInDegrees", &la1) || codes_get_double(h, "longitudeOfFirstGridPointInDegrees", &lo1) ||
        codes_get_double(h, "latitudeOfLastGridPointInDegrees", &la2) || codes_get_double(h, "longitudeOfLastGridPointInDegrees", &lo2) ||
        codes_get_long(h, "Ni", &ni) || codes_get_long(h, "Nj", &nj) || codes_get_long(h, "scanningMode", &scan) || ni < 2 || nj < 2)
      return std::nullopt;
    const bool i_neg = scan & 0x80, j_pos = scan & 0x40, j_cons = scan & 0x20, boustrophedon = scan & 0x10;
    if (missing(h, "iDirectionIncrement") || codes_get_double(h, "iDirectionIncrementInDegrees", &di)) {
      double span = std::fmod(std::fmod(i_neg ? lo1 - lo2 : lo2 - lo1, 360) + 360, 360);
      di = span / static_cast<double>(ni - 1);
    }
    if (missing(h, "jDirectionIncrement") || codes_get_double(h, "jDirectionIncrementInDegrees", &dj))
      dj = std::fabs(la2 - la1) / static_cast<double>(nj - 1);
    const double si = i_neg ? -di : di, sj = j_pos ? dj : -dj;
    // Column i and row j of the point of index q in scanning order.
    auto at = [&](long q, double& lat, double& lon) {
      long i = j_cons ? q / nj : q % ni, j = j_cons ? q % nj : q / ni;
      if (boustrophedon && !j_cons && j % 2) i = ni - 1 - i;
      if (boustrophedon && j_cons && i % 2) j = nj - 1 - j;
      lat = la1 + sj * static_cast<double>(j);
      lon = lo1 + si * static_cast<double>(i);
    };
    GribPoints p{};
    at(0, p.lat0, p.lon0);
    at(1, p.lat1, p.lon1);
    at(ni, p.latn, p.lonn);
    at(nj, p.latm, p.lonm);
    return p;
  }

  bool in_split(std::string_view f) const {
    return !split_.empty() && f.data() >= split_.data() && f.data() < split_.data() + split_.size();
  }

  std::function<void(std::string_view)> done_;
  CopyBytes copy_;
  std::vector<std::string_view> fields_;
  std::string split_;  // the messages made of repeated fields, which fields_ read in place
  std::unique_ptr<double[]> values_;  // the decoded values of the field being read
  std::size_t values_size_ = 0;
  Handle handle_;
  std::size_t current_ = static_cast<std::size_t>(-1);
};

}  // namespace

std::unique_ptr<GribDecoder> make_eccodes_decoder(std::function<void(std::string_view)> done, CopyBytes copy) {
  return std::make_unique<EccodesDecoder>(std::move(done), std::move(copy));
}

}  // namespace navorin::weather
