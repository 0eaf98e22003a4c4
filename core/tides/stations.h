// The tide and tidal-current station tables carried in the program, their loaders, the
// lookups by id and by distance, and the per-station queries (harmonic stations from their
// own constants, subordinate ones from their reference's events).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/base.h"
#include "tides/harmonic.h"

namespace navorin::tides {

// Why a station document did not load.
struct StationDataError {
  enum class Kind { reader, version, check };
  Kind kind = Kind::reader;
  std::string detail;  // the reader's description, the version found, or the check's name
  std::string message() const;
};

template <typename T>
using StationResult = std::variant<T, StationDataError>;

struct Datums {
  double msl = 0;
  std::optional<double> mhw;
  std::optional<double> mhhw;
};

struct TideStation {
  std::string id, name, state;
  double lat = 0, lon = 0;
  bool harmonic = true;
  // Harmonic stations.
  Predictor predictor;
  double msl = 0;
  std::optional<double> mhw, mhhw;
  // Subordinate stations.
  std::string reference;
  bool ratio = true;  // rule "R"; false for "F" (offsets in metres)
  double hh = 0, hl = 0, th = 0, tl = 0;
};

class TideTable {
 public:
  static StationResult<TideTable> load(std::string_view text);

  const std::vector<TideStation>& stations() const { return stations_; }
  const TideStation* station(std::string_view id) const;
  std::vector<std::pair<const TideStation*, double>> search(std::size_t count, double lat, double lon,
                                                            double reach_m) const;

  std::optional<double> height(std::string_view id, double unix) const;
  std::optional<std::vector<std::optional<double>>> heights(std::string_view id, const std::vector<double>& times) const;
  std::optional<std::vector<TideEvent>> events(std::string_view id, double from, double to) const;
  std::optional<Datums> datums(std::string_view id) const;

 private:
  const TideStation* reference_of(const TideStation& s) const;
  std::vector<TideEvent> corrected_events(const TideStation& s, const TideStation& ref, double from, double to) const;
  std::vector<TideEvent> reference_extremes(const TideStation& ref, double from, double to) const;

  std::vector<TideStation> stations_;
  std::unordered_map<std::string, std::size_t> index_;
  // The highs and lows of reference stations, kept in 30-day pieces for their subordinates.
  struct EventCache;
  std::shared_ptr<EventCache> event_cache_;
};

struct CurrentStation {
  std::string id, name;
  double lat = 0, lon = 0;
  std::optional<double> depth_m;
  double flood_deg = 0, ebb_deg = 0;
  std::size_t profile = 0;
  struct Subordinate {
    std::array<double, 4> t;  // slack before flood, max flood, slack before ebb, max ebb (minutes)
    std::array<double, 2> a;  // speed ratios: flood, ebb
  };
  std::optional<Subordinate> subordinate;
};

struct CurrentSpeed {
  double kn = 0;
  bool estimated = false;
};

// Corrected events of a subordinate current station over a span.
struct EventWindow {
  std::vector<CurrentEvent> events;
  double from = 0, to = 0;

  std::optional<double> speed_at(double unix) const;
  std::optional<CurrentTrend> trend_at(double unix) const;
};

class CurrentTable {
 public:
  static StationResult<CurrentTable> load(std::string_view text);

  const std::vector<CurrentStation>& stations() const { return stations_; }
  const std::vector<Predictor>& profiles() const { return profiles_; }
  const CurrentStation* station(std::string_view id) const;
  const CurrentStation* nearest(double lat, double lon, double reach_m) const;

  std::optional<CurrentSpeed> speed(std::string_view id, double unix) const;
  std::optional<std::vector<std::optional<CurrentSpeed>>> speeds(std::string_view id,
                                                                 const std::vector<double>& times) const;
  std::optional<std::vector<CurrentEvent>> events(std::string_view id, double from, double to) const;
  std::optional<CurrentTrend> trend(std::string_view id, double unix) const;
  std::optional<EventWindow> window(std::string_view id, double from, double to) const;

 private:
  const Predictor* profile_of(const CurrentStation& s) const;

  std::vector<CurrentStation> stations_;
  std::vector<Predictor> profiles_;
  std::unordered_map<std::string, std::size_t> index_;
};

std::string prettify_station_name(std::string_view name);

// The process-wide tables from the embedded documents; loaded once, on first use. Null when
// the load failed (the failure is reported once through the station-data reporter).
const TideTable* tide_table();
const CurrentTable* current_table();
// The "generated" date of the embedded tide document.
std::optional<std::string> tide_data_generated();

// The embedded documents, as carried in the program.
std::string_view embedded_tide_document();
std::string_view embedded_current_document();

// A table from a document, or none after reporting the failure through the reporter below.
// The process-wide tables are loaded this way from the embedded documents.
std::optional<TideTable> load_tide_table_reported(std::string_view document);
std::optional<CurrentTable> load_current_table_reported(std::string_view document);

// Called once with a plain-English message when an embedded document fails to load. The
// core sets it to log the message and post a notice; until then it writes to stderr.
void set_station_data_reporter(std::function<void(const std::string&)> reporter);

}  // namespace navorin::tides
