// Wind forecasts: reading GRIB2 forecast files, sampling their wind grids, forecast areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/base.h"

namespace navorin::weather {

// ---- longitudes -------------------------------------------------------------------------

double wrap_lon(double x);    // into [-180, 180)
double lon_offset(double x);  // into [0, 360)
double wrap_pi(double a);     // into [-pi, pi)

// ---- grids --------------------------------------------------------------------------------

enum class GridKind { LatLon, Lambert };

// One field's values, north row first, missing points NaN. Where the file packs a field as
// integers of up to 16 bits with a reference, binary and decimal scale, those integers are
// kept and each value is worked out on reading with the decoder's own formula, which the
// reader checked gives the decoder's value at every point: half the memory of floats, the
// same values. Where single precision alone gives every value too (no decimal scale, as a rule),
// that shorter sum is what a read works out. Other fields keep single-precision floats.
class FieldValues {
 public:
  struct Scaling {
    double reference = 0, binary = 1, decimal = 1;  // value = (reference + x * binary) * decimal
  };
  static constexpr std::uint32_t kNoMissing = 0x10000;

  FieldValues() = default;
  explicit FieldValues(std::vector<float> v) : floats_(std::move(v)) {}
  FieldValues(std::vector<std::uint16_t> x, Scaling s, std::uint32_t missing = kNoMissing, bool single = false)
      : packed_(std::move(x)),
        scaling_(s),
        binary_(static_cast<float>(s.binary)),
        reference_(static_cast<float>(s.reference)),
        missing_(missing),
        is_packed_(true),
        single_(single) {}

  static float unpack(std::uint16_t x, const Scaling& s) {
    return static_cast<float>((static_cast<double>(x) * s.binary + s.reference) * s.decimal);
  }
  // x * binary is exact in single precision (16 bits times a power of two), so the sum rounds once.
  static float unpack_single(std::uint16_t x, float binary, float reference) {
    return static_cast<float>(x) * binary + reference;
  }
  std::size_t size() const { return is_packed_ ? packed_.size() : floats_.size(); }
  float operator[](std::size_t k) const {
    if (!is_packed_) return floats_[k];
    const std::uint16_t x = packed_[k];
    if (x == missing_) return std::numeric_limits<float>::quiet_NaN();
    return single_ ? unpack_single(x, binary_, reference_) : unpack(x, scaling_);
  }
  // The values at four points in one go (the inner step of sampling); false when a point is
  // past the end.
  bool four(const std::size_t (&k)[4], float (&out)[4]) const {
    if (!is_packed_) {
      const std::size_t n = floats_.size();
      if (k[0] >= n || k[1] >= n || k[2] >= n || k[3] >= n) return false;
      for (int q = 0; q < 4; ++q) out[q] = floats_[k[q]];
      return true;
    }
    const std::size_t n = packed_.size();
    if (k[0] >= n || k[1] >= n || k[2] >= n || k[3] >= n) return false;
    const std::uint32_t missing = missing_;
    if (single_) {
      const float b = binary_, r = reference_;
      for (int q = 0; q < 4; ++q) {
        const std::uint16_t x = packed_[k[q]];
        out[q] = x == missing ? std::numeric_limits<float>::quiet_NaN() : unpack_single(x, b, r);
      }
      return true;
    }
    const Scaling s = scaling_;
    for (int q = 0; q < 4; ++q) {
      const std::uint16_t x = packed_[k[q]];
      out[q] = x == missing ? std::numeric_limits<float>::quiet_NaN() : unpack(x, s);
    }
    return true;
  }
  bool packed() const { return is_packed_; }
  std::size_t bytes() const { return is_packed_ ? packed_.size() * 2 : floats_.size() * 4; }

  // The same values with point k taken from point from(k) of this field.
  template <class From>
  FieldValues rearranged(From from) const {
    FieldValues out = *this;
    if (is_packed_)
      for (std::size_t k = 0; k < packed_.size(); ++k) out.packed_[k] = packed_[from(k)];
    else
      for (std::size_t k = 0; k < floats_.size(); ++k) out.floats_[k] = floats_[from(k)];
    return out;
  }

 private:
  std::vector<float> floats_;
  std::vector<std::uint16_t> packed_;
  Scaling scaling_;
  float binary_ = 1, reference_ = 0;     // the scaling in single precision
  std::uint32_t missing_ = kNoMissing;  // the integer that marks a missing point
  bool is_packed_ = false, single_ = false;
};

struct ForecastStep {
  double time = 0;  // valid time, unix seconds
  FieldValues u, v;
  std::optional<FieldValues> gust;
};

struct ForecastGrid {
  GridKind kind = GridKind::LatLon;
  double cone = 0, rho_scale = 0, lov = 0, x0 = 0, y0 = 0, dx = 0, dy = 0;  // Lambert only
  double lat0 = 0, lon0 = 0, dlat = 0, dlon = 0;
  unsigned ni = 0, nj = 0;
  std::vector<ForecastStep> steps;
  double made = 0;
  std::int64_t run = 0;  // set by the store
};

enum class GribErrorKind { NotGrib, OlderGrib, NoWind, GridUnsupported, TooBig, Damaged };
struct GribError {
  GribErrorKind kind;
  std::string detail;  // Damaged only
};
std::string grib_error_text(const GribError& e);

// Limits checked before anything is decoded.
constexpr std::size_t kGribFileLimit = std::size_t{64} << 20;
constexpr std::size_t kGridPointLimit = 2'000'000;
constexpr std::size_t kGribFieldLimit = 4'000;
// Values held after decoding (single precision): 48 M values are 192 MB.
constexpr std::size_t kDecodedValueLimit = 48'000'000;

// What the reader needs of a GRIB2 decoder, one field (sub-message) at a time.
struct GribFieldInfo {
  bool unreadable = false;  // the decoder can't read this field at all
  long discipline = -1;
  std::optional<long> category, number;
  std::optional<long> surface_type;
  long surface_scale = 0;
  std::optional<long> surface_value;  // none: the missing value
  std::optional<long> time_unit, time_value;
  long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  long grid_template = -1;
  // template 3.30
  bool lambert_ok = false;
  long shape = -1, radius_scale = 0, radius_value = 0, nx = 0, ny = 0, la1 = 0, lo1 = 0, flags = 0, lov = 0,
       dx = 0, dy = 0, scan = 0, latin1 = 0, latin2 = 0;
  // template 3.0
  bool shape_ok = false;
  long ni = 0, nj = 0;
};
struct GribPoints {  // the points of index 0, 1, ni and nj in scanning order, degrees
  double lat0, lon0, lat1, lon1, latn, lonn, latm, lonm;
};

class GribDecoder {
 public:
  virtual ~GribDecoder() = default;
  // Indexes every field; empty on success, else the decoder's own words. The bytes stay the
  // caller's: they must outlive the reading of the fields, which goes through them in order.
  virtual std::optional<std::string> open(std::string_view bytes) = 0;
  virtual std::size_t field_count() const = 0;
  virtual GribFieldInfo info(std::size_t k) = 0;
  virtual std::optional<GribPoints> points(std::size_t k) = 0;
  // Decodes one field, refusing before any unpacking when it holds other than `expected` values.
  virtual std::variant<FieldValues, std::string> decode(std::size_t k, std::size_t expected) = 0;
  // The caller's walk through the messages' headers has gone past this message of the bytes.
  virtual void walked(std::string_view) {}
};
// A decoder's values of one field (`missing` at the points its bitmap leaves out, when it has
// one) as they are kept: the integers under `scaling` where that gives back every value as the
// same float, else floats. Fields of fewer than `pack_from` points keep floats: their memory
// is small, and floats read faster.
constexpr std::size_t kPackFromPoints = 65'536;
FieldValues keep_decoded(std::span<const double> values, std::optional<double> missing,
                         std::optional<FieldValues::Scaling> scaling, std::size_t pack_from = kPackFromPoints);
// The integers of a field of `n` points from its sections 5 and 7, where they are stored plainly
// and fit 16 bits: simple packing and complex packing (with or without spatial differencing),
// without missing values. None for any other field, or sections that don't hold `n` integers.
// `read_past`, when given, is told now and then how many octets of section 7 are read. `copy`,
// when given, copies octets of section 7 into a buffer, so that they are never read where they
// lie (see make_eccodes_decoder); where it fails, there are no integers.
using ReadPast = std::function<void(std::size_t)>;
using CopyBytes = std::function<bool(std::string_view from, char* to)>;
std::optional<std::vector<std::uint16_t>> packed_integers(std::string_view sec5, std::string_view sec7, std::size_t n,
                                                          const ReadPast& read_past = {}, const CopyBytes& copy = {});
// Whether a field in complex packing has groups that hold just the values its section 5 counts,
// inside its section 7 (ecCodes ends the program on groups that hold more); true for other packings.
bool packed_groups_fit(std::string_view sec5, std::string_view sec7);
// A field given as its file's own integers under `scaling` (no missing points), kept as they
// are: what keep_decoded keeps of the values they stand for, without working the values out.
FieldValues keep_integers(std::vector<std::uint16_t> x, FieldValues::Scaling scaling);
// 10 to the power -d as the GRIB2 decoder works it out (a division by 10 at a time).
double decimal_scale(long d);

// The ecCodes decoder; its calls are serialised across threads. `done`, when given, is told of
// the caller's bytes that the reading has gone past (the owner of a mapped file lets their pages
// go): of each message as each walk through the headers passes it, of them all once the walks
// are done, of each message whole once the reader goes on, and before that of the part of a field's
// data section read so far, where the decoder reads the field's integers itself. `copy`, when
// given, copies the caller's bytes from where they came (a mapped file's owner reads the file):
// a field's integers are then read through it, after the field's message is told of as done.
std::unique_ptr<GribDecoder> make_eccodes_decoder(std::function<void(std::string_view)> done = {},
                                                  CopyBytes copy = {});

using GribResult = std::variant<ForecastGrid, GribError>;
GribResult scan_grib(std::string_view bytes);
GribResult scan_grib(std::string_view bytes, GribDecoder& decoder);
// A GRIB2 file read from disk as scan_grib reads bytes, mapped rather than copied and each
// message's pages let go once read; fails as read_file does when the file can't be read. The
// file must not be cut short while it is read (for files no one else rewrites in place).
Result<GribResult> scan_grib_file(const std::string& path);

std::optional<std::pair<double, double>> grid_index_of(const ForecastGrid& g, double lat, double lon);
std::optional<std::pair<double, double>> grid_position(const ForecastGrid& g, double i, double j);

// ---- sampling -----------------------------------------------------------------------------

struct WindSample {
  double u = 0, v = 0;
  std::optional<double> gust;
};
enum ModelFilter { AnyModel = 0, GfsOnly = 1, HrrrOnly = 2 };
struct Box {
  double west = 0, south = 0, east = 0, north = 0;
};
struct ChosenSample {
  WindSample sample;
  std::int64_t run = 0;
  int resolution = 0;
};
struct LatticeSample {
  bool has_gust = false;
  double gust = 0, u = 0, v = 0, lat = 0, lon = 0;
};
struct WindLattice {
  bool found = false;
  std::int64_t oldest_run = 0;
  std::vector<LatticeSample> samples;
  std::vector<std::uint8_t> resolutions;
};
struct RoutePoint {
  double t = 0, lat = 0, lon = 0;
  std::optional<double> heading;
};

using GridList = std::vector<std::shared_ptr<const ForecastGrid>>;

// Without gust, none is worked out (the speed raster shows u and v alone).
std::optional<WindSample> sample_grid(const ForecastGrid& g, double lat, double lon, double t, bool with_gust = true);
int grid_resolution(const ForecastGrid& g);
const char* resolution_label(int index);
std::optional<ChosenSample> sample_wind(const GridList& grids, int filter, double lat, double lon, double t,
                                        bool with_gust = true);
double wind_speed_knots(double u, double v);
double wind_from_deg(double u, double v);
double round_half_away(double x);
Box grid_box(const ForecastGrid& g);
double box_width(const Box& b);
bool boxes_overlap(const Box& a, const Box& b);
WindLattice sample_wind_lattice(const GridList& grids, int filter, const Box& area, double t, double lat_step,
                                double lon_step, std::size_t limit);
// The JSON object of one route point, or none outside every grid.
std::optional<std::string> wind_along_sample(const GridList& grids, int filter, const RoutePoint& p);

}  // namespace navorin::weather

namespace navorin::weather {

// ---- forecast areas ------------------------------------------------------------------------

struct DegreeCell {
  int lat = 0, lon = 0;
  bool operator==(const DegreeCell&) const = default;
};
std::optional<Box> gfs_whole_area(const Box& view);
std::optional<Box> gfs_quarter_area(const Box& view);
std::optional<Box> hrrr_area(const Box& view);
std::vector<DegreeCell> degree_cells(const Box& b);
bool cell_covered(const DegreeCell& c, const Box& b);
std::optional<Box> missing_area(const GridList& grids, std::int64_t run, const Box& area, int resolution);
bool grid_obsolete(const GridList& grids, std::size_t index, double cutoff);
std::vector<std::size_t> obsolete_grids(const GridList& grids, double cutoff);

// Newest run that should be out at t: GFS 5 h after its 6-hourly cycle, HRRR 3 h.
std::int64_t due_run_time(double t);
std::int64_t due_run_for_model(bool hrrr, double t);

// ---- forecast store -----------------------------------------------------------------------

struct Note {
  std::string file;
  std::int64_t run_unix = 0;
  double got_unix = 0;
};
struct KeptForecast {
  GridList grids;
  std::vector<Note> notes;
};
std::string piece_name(const ForecastGrid& g, std::int64_t run);
std::string notes_json(const std::vector<Note>& notes);
// Reads "pieces.json" and its pieces (and the older single file), then prunes (unless told
// not to: a load whose install prunes under the state lock).
KeptForecast load_kept_forecast(const std::string& folder, double now, bool prune = true);
void prune_forecast_pieces(const std::string& folder, KeptForecast& kept, double now);
// The "forecast" field: null when nothing is kept.
std::string forecast_summary_json(const GridList& grids, double now);

// ---- answers -------------------------------------------------------------------------------

struct WindSpeedsGrid {
  unsigned cols = 0, rows = 0;
  Box box;
  std::string cells;  // rows x cols little-endian u16, north row first
};
struct Barbs {
  std::string geojson;
  std::size_t count = 0;
  bool found = false;
  std::int64_t oldest_run = 0;
  std::vector<std::uint8_t> resolutions;
};
std::pair<double, double> barb_steps(const Box& box, double zoom);  // (lat step, lon step)
Barbs wind_barbs_geojson(const GridList& grids, int filter, const Box& box, double zoom, double t);
std::optional<WindSpeedsGrid> wind_speeds_grid(const GridList& grids, int filter, const Box& box, double zoom, double t);
std::vector<std::string> shown_model_names(const std::vector<std::uint8_t>& resolutions);
// The "wind" answer's JSON object, or none outside every grid.
std::optional<std::string> wind_answer_json(const GridList& grids, int filter, std::uint64_t seq, double lat, double lon,
                                            double t);

// The "wind_along" text: the samples of every point that has one, as a JSON array.
std::pair<std::string, std::size_t> wind_along_json(const GridList& grids, int filter,
                                                    const std::vector<RoutePoint>& points);

// The weather part of the core's state and the "weather" section written from it.
struct PiecesListing;  // "pieces.json" as it is to be written, and its writer's lock

struct WeatherStore {
  std::optional<std::string> folder;
  // Where the listing's writes go (the core's pool), so that nobody under the state lock waits
  // for the disk; without it they are made at once. The file is written only when it changes.
  std::function<void(std::function<void()>)> write_later;
  std::shared_ptr<PiecesListing> listing;
  std::shared_ptr<const GridList> grids = std::make_shared<const GridList>();
  std::vector<Note> notes;
  std::uint64_t load_generation = 0;  // a load installs only while it is the latest
  std::vector<std::string> added_during_load;  // files of pieces added since the last load began
  std::uint64_t wind_seq = 0;
  std::string forecast = "null";
  std::optional<std::int64_t> shown_made_unix;
  bool newer_likely = false;
  std::vector<std::string> shown_models;
  std::optional<std::string> error, detail;
  // Why the last download, asked for or automatic, brought nothing: said beside "No forecast
  // here" so that a refusal is not taken for a forecast still to come. Cleared by one that works.
  std::optional<std::string> failure;
  // Downloads: progress while a job runs, and what the last ones left behind.
  std::optional<std::pair<std::size_t, std::size_t>> downloading, downloading_part;
  std::optional<std::string> downloading_model;
  bool offline = false, zoom_in = false, busy = false;
  std::vector<std::string> asked;
  std::optional<std::int64_t> last_run[3];
  double retry_after = 0, download_started = 0;
  int failures = 0;  // failed downloads in a row, for the back-off
  // The automatic update: the last chart view's box and the number of its task.
  std::optional<Box> update_box;
  std::uint64_t update_generation = 0;
};
std::string weather_section_json(const WeatherStore& w);

// The store's changes, each under the state lock. A load reads the folder off the lock while a
// download may end: the download's piece is remembered, kept by the load's install, and no
// sweep runs while a download is under way (its file may be written but not yet listed).
void begin_forecast_load(WeatherStore& w);
// Whether the piece is kept: one whose every hour has passed is dropped at once.
bool add_forecast_piece(WeatherStore& w, std::shared_ptr<const ForecastGrid> grid, Note note, double now);
void install_loaded_forecast(WeatherStore& w, KeptForecast loaded, double now);

}  // namespace navorin::weather

// The folder's other headers, for the folders that use them (last: they build on the above).
#include "weather/download.h"
