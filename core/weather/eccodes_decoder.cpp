// The GRIB2 decoder on ecCodes. ecCodes keeps process-wide state (its context, definition
// caches), so every call into it holds one lock.
#include <eccodes.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <limits>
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

// GRIB2 messages that repeat sections 2-7, 3-7 or 4-7 hold several fields. ecCodes hands them
// out one by one, but a copy of such a field's message decodes as the message's first field,
// so each field is made a message of its own here: sections 0 to 3 as they stand at that
// field, its 4 to 7, and the last real bitmap where the field refers to it (indicator 254).
// Bytes this walk doesn't understand are passed on as they are, for ecCodes to judge.
std::optional<std::string> single_field_messages(std::string_view bytes, std::string& out) {
  std::size_t pos = 0;
  std::size_t fields = 0;
  while (pos + 16 <= bytes.size() && bytes.substr(pos, 4) == "GRIB" && static_cast<unsigned char>(bytes[pos + 7]) == 2) {
    const std::uint64_t total = big_endian(bytes, pos + 8, 8);
    if (total < 20 || total > bytes.size() - pos) break;
    const std::string_view msg = bytes.substr(pos, static_cast<std::size_t>(total));
    std::string_view sec[8];
    std::string_view bitmap;
    std::vector<std::string> made;
    std::size_t at = 16;
    bool understood = true;
    while (at + 4 <= msg.size() - 4) {
      const std::uint64_t len = big_endian(msg, at, 4);
      if (len < 5 || len > msg.size() - 4 - at) {
        understood = false;
        break;
      }
      const int num = static_cast<unsigned char>(msg[at + 4]);
      if (num < 1 || num > 7) {
        understood = false;
        break;
      }
      sec[num] = msg.substr(at, static_cast<std::size_t>(len));
      if (num == 6 && len >= 6 && static_cast<unsigned char>(sec[6][5]) == 0) bitmap = sec[6];
      if (num == 7) {
        if (sec[1].empty() || sec[3].empty() || sec[4].empty() || sec[5].empty() || sec[6].empty()) {
          understood = false;
          break;
        }
        if (++fields > kGribFieldLimit) return std::string("it has more than ") + std::to_string(kGribFieldLimit) + " fields";
        std::string m(msg.substr(0, 16));
        std::string_view six = sec[6].size() >= 6 && static_cast<unsigned char>(sec[6][5]) == 254 && !bitmap.empty() ? bitmap : sec[6];
        for (auto part : {sec[1], sec[2], sec[3], sec[4], sec[5], six, sec[7]}) m.append(part);
        m += "7777";
        for (int k = 0; k < 8; ++k) m[8 + k] = static_cast<char>((static_cast<std::uint64_t>(m.size()) >> (56 - 8 * k)) & 0xff);
        made.push_back(std::move(m));
      }
      at += static_cast<std::size_t>(len);
    }
    if (!understood || made.size() <= 1) {
      out.append(msg);
    } else {
      for (auto& m : made) out += m;
    }
    // Never more than the bytes given plus the repeated headers of at most the field limit.
    if (out.size() > 2 * bytes.size() + (std::size_t{1} << 20)) return std::string("its fields repeat too much");
    pos += static_cast<std::size_t>(total);
  }
  out.append(bytes.substr(pos));
  return std::nullopt;
}

class EccodesDecoder final : public GribDecoder {
 public:
  ~EccodesDecoder() override {
    std::lock_guard lock(eccodes_lock());
    for (auto* h : handles_) codes_handle_delete(h);
  }

  std::optional<std::string> open(std::string_view bytes) override {
    std::lock_guard lock(eccodes_lock());
    codes_context* ctx = codes_context_get_default();
    codes_grib_multi_support_on(ctx);
    // ecCodes reads from the caller's buffer; each message is copied into its handle so
    // that the fields outlive this call.
    std::string split;
    if (auto refused = single_field_messages(bytes, split)) return refused;
    void* data = split.data();
    std::size_t left = split.size();
    while (left >= 4) {
      const char* at = static_cast<const char*>(data);
      if (std::string_view(at, 4) != "GRIB") break;
      int err = 0;
      std::size_t before = left;
      codes_handle* h = codes_grib_handle_new_from_multi_message(ctx, &data, &left, &err);
      if (!h) {
        if (err != CODES_SUCCESS) return codes_words(err);
        if (left == before) break;
        continue;
      }
      codes_handle* own = nullptr;
      const void* msg = nullptr;
      std::size_t len = 0;
      if (codes_get_message(h, &msg, &len) == CODES_SUCCESS) own = codes_handle_new_from_message_copy(ctx, msg, len);
      codes_handle_delete(h);
      if (!own) return std::string("a field can't be read");
      handles_.push_back(own);
      if (handles_.size() > kGribFieldLimit) break;  // the reader refuses this many
    }
    return std::nullopt;
  }

  std::size_t field_count() const override { return handles_.size(); }

  GribFieldInfo info(std::size_t k) override {
    std::lock_guard lock(eccodes_lock());
    codes_handle* h = handles_[k];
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

  // The first three points of interest come from the grid's own description: its first
  // point, steps and scanning flags, so no list of every point is built.
  std::optional<GribPoints> points(std::size_t k) override {
    std::lock_guard lock(eccodes_lock());
    codes_handle* h = handles_[k];
    double la1, lo1, la2, lo2, di = 0, dj = 0;
    long ni = 0, nj = 0, scan = 0;
    if (codes_get_double(h, "latitudeOfFirstGridPointInDegrees", &la1) || codes_get_double(h, "longitudeOfFirstGridPointInDegrees", &lo1) ||
        codes_get_double(h, "latitudeOfLastGridPointInDegrees", &la2) || codes_get_double(h, "longitudeOfLastGridPointInDegrees", &lo2) ||
        codes_get_long(h, "Ni", &ni) || codes_get_long(h, "Nj", &nj) || codes_get_long(h, "scanningMode", &scan) || ni < 2 || nj < 2)
      return std::nullopt;
    if (missing(h, "iDirectionIncrement") || codes_get_double(h, "iDirectionIncrementInDegrees", &di)) {
      double span = std::fmod(std::fmod(lo2 - lo1, 360) + 360, 360);
      di = span / static_cast<double>(ni - 1);
    }
    if (missing(h, "jDirectionIncrement") || codes_get_double(h, "jDirectionIncrementInDegrees", &dj))
      dj = std::fabs(la2 - la1) / static_cast<double>(nj - 1);
    GribPoints p{};
    bool i_neg = scan & 0x80, j_pos = scan & 0x40, j_cons = scan & 0x20;
    double si = i_neg ? -di : di, sj = j_pos ? dj : -dj;
    p.lat0 = la1;
    p.lon0 = lo1;
    if (j_cons) {  // points run along meridians: the second point is in the next row
      p.lat1 = la1 + sj; p.lon1 = lo1;
      p.latn = la1 + sj * static_cast<double>(nj); p.lonn = lo1 + si;
      if (nj >= ni) { p.latn = la1; p.lonn = lo1 + si; }
    } else {
      p.lat1 = la1; p.lon1 = lo1 + si;
      p.latn = la1 + sj; p.lonn = (scan & 0x10) ? lo1 + si * static_cast<double>(ni - 1) : lo1;
    }
    return p;
  }

  std::variant<std::vector<float>, std::string> decode(std::size_t k, std::size_t expected) override {
    std::lock_guard lock(eccodes_lock());
    codes_handle* h = handles_[k];
    long points = 0;
    if (int e = codes_get_long(h, "numberOfDataPoints", &points)) return codes_words(e);
    if (points < 0 || static_cast<std::size_t>(points) != expected) return std::string("its values don't fill its grid");
    // Sizes stated inside the data section are checked against the grid before unpacking.
    long coded = 0;
    if (codes_get_long(h, "numberOfValues", &coded) == CODES_SUCCESS && (coded < 0 || coded > points))
      return std::string("its values don't fill its grid");
    constexpr double kMissing = 9.999e20;
    codes_set_double(h, "missingValue", kMissing);
    std::vector<double> vals(expected);
    std::size_t n = expected;
    if (int e = codes_get_double_array(h, "values", vals.data(), &n)) return codes_words(e);
    if (n != expected) return std::string("its values don't fill its grid");
    long bitmap = 0;
    codes_get_long(h, "bitmapPresent", &bitmap);
    std::vector<float> out(n);
    for (std::size_t q = 0; q < n; ++q)
      out[q] = (bitmap && vals[q] == kMissing) ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(vals[q]);
    return out;
  }

 private:
  std::vector<codes_handle*> handles_;
};

}  // namespace

std::unique_ptr<GribDecoder> make_eccodes_decoder() { return std::make_unique<EccodesDecoder>(); }

}  // namespace navorin::weather
