// Tide and current answers: the tide card, the per-view chart tide, the stations layer, the
// current card and per-view current answers, and the current arrows of a map view; with the
// sequence-numbered stores and the ask/run/finish steps that the core's handlers wire up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "tides/sky.h"
#include "tides/stations.h"

namespace navorin::tides {

// Per-view answers under sequence numbers: a late answer for an older ask is dropped.
using navorin::ViewAnswers;

// ---- Tide answers ----

struct TideAtFields {
  double lat = 0, lon = 0;
  std::optional<std::string> station;
  std::optional<double> station_m;
  double from = 0, to = 0;
};

struct TideStationDistance {
  std::string id, name, state;
  double lat = 0, lon = 0, distance_m = 0;
};

struct TideAdjustedFigure {
  std::string what, charted, text;
  bool operator==(const TideAdjustedFigure&) const = default;
};

struct TideAnswer {
  std::uint64_t seq = 0;
  double lat = 0, lon = 0;
  std::vector<std::string> readings;
  std::vector<TideAdjustedFigure> clearances, dangers;
  std::vector<TideStationDistance> stations;
  std::string chosen;
  std::optional<std::string> follows;
  double at = 0;
  std::optional<double> height_m;
  std::optional<TideEvent> next;
  double from = 0, to = 0;
  std::vector<std::pair<double, double>> curve;
  std::vector<TideEvent> turns;
};

struct ChartTide {
  double height_m = 0;
  std::string station;
  double at = 0, distance_m = 0;
  std::optional<bool> rising;
  std::optional<TideEvent> next;
  std::vector<std::pair<double, double>> curve;
  std::vector<TideEvent> turns;
};

// The depth unit from the setting "units.depth": "feet", "fathoms", anything else metres.
DepthUnit depth_unit_from_setting(const std::optional<std::string>& value);
// Whether an explain answer's point is the tide ask's point (1e-9 degrees either way).
bool same_point(double lat1, double lon1, double lat2, double lon2);

std::optional<TideAnswer> compute_tide_answer(const TideAtFields& fields, const std::vector<ExplainReading>& readings,
                                              DepthUnit unit, double lat, double lon, double at);
std::optional<ChartTide> compute_chart_tide(const std::optional<std::string>& station, bool detail, double before_s,
                                            double after_s, double lat, double lon, double at);
std::string tide_stations_geojson();
// The readings restated with the tide h (rounded, metres), into the answer's readings,
// clearances and dangers.
void restate_readings(TideAnswer& answer, const std::vector<ExplainReading>& readings, const Datums& datums, double h,
                      DepthUnit unit);

std::string tide_answer_json(const TideAnswer& a);
std::string chart_tide_json(const ChartTide& c);

// ---- Current answers ----

struct CurrentAnswer {
  std::uint64_t seq = 0;
  double lat = 0, lon = 0;
  std::string id, name;
  bool estimated = false;
  std::optional<std::string> depth;
  double flood_deg = 0, ebb_deg = 0;
  double at = 0;
  std::optional<double> kn;
  double from = 0, to = 0;
  std::vector<std::pair<double, double>> curve;
  std::vector<CurrentEvent> events;
  std::optional<CurrentEvent> next;
};

struct CurrentArrows {
  std::string geojson;
  double at = 0;
  std::size_t count = 0;
};

std::optional<CurrentAnswer> compute_current_answer(double reach_m, double from, double to, DepthUnit unit, double lat,
                                                    double lon, double at);
// The GeoJSON Feature text of one station's arrow, or none.
std::optional<std::string> current_station_feature(const CurrentStation& station, double at);
// Degrees true towards which the water flows at speed kn, in [0, 360] after rounding.
double arrow_heading(double kn, double flood_deg, double ebb_deg);
std::pair<std::string, std::size_t> currents_map_geojson(double west, double south, double east, double north,
                                                         double at);
std::string current_answer_json(const CurrentAnswer& a);

// The windows of subordinate current stations kept between map asks.
struct SubordinateCacheStats {
  std::size_t entries = 0;
  std::uint64_t windows_made = 0;
};
SubordinateCacheStats subordinate_series_cache_stats();
void clear_subordinate_series_cache();

// ---- The state these answers keep in the core's state, and the handlers' steps ----
//
// Each ask has three steps: begin_* under the state lock (checks the command, raises the
// sequence number; none when the command is dropped), run_* in a blocking job without the
// lock, finish_* under the lock again (stores the result only while its number is current).

struct TidesState {
  std::optional<TideAnswer> tide;
  std::uint64_t tide_seq = 0;
  ViewAnswers<ChartTide> chart_tide;
  std::optional<CurrentAnswer> current;
  std::uint64_t current_seq = 0;
  ViewAnswers<CurrentAnswer> current_views;
  ViewAnswers<CurrentArrows> currents_map;
  SkyCache sky;
};

struct TideAtJob {
  std::uint64_t seq = 0;
  TideAtFields fields;
  std::vector<ExplainReading> readings;
  DepthUnit unit = DepthUnit::metres;
  double at = 0;
};
// readings: those of the explain answer when same_point() holds for its point, else empty.
std::optional<TideAtJob> begin_tide_at(TidesState& s, const TideAtFields& f, std::vector<ExplainReading> readings,
                                       DepthUnit unit, double at);
std::optional<TideAnswer> run_tide_at(const TideAtJob& job);
// Also used by the explain job with the number begin_explain_tide gave it.
void finish_tide_at(TidesState& s, std::uint64_t seq, std::optional<TideAnswer> answer);
// An explain_at that carries a tide window raises tide_seq too; returns the new number.
std::uint64_t begin_explain_tide(TidesState& s);
void tide_clear(TidesState& s);

struct TideChartFields {
  std::string view = "home";
  double lat = 0, lon = 0;
  std::optional<std::string> station;
  bool detail = false;
  std::optional<double> before_h, after_h;
};
// The before and after spans in seconds, clamped, as the command loop passes them.
std::pair<double, double> tide_chart_spans(std::optional<double> before_h, std::optional<double> after_h);
struct TideChartJob {
  std::string view;
  std::uint64_t seq = 0;
  std::optional<std::string> station;
  bool detail = false;
  double before_s = 0, after_s = 0, lat = 0, lon = 0, at = 0;
};
std::optional<TideChartJob> begin_tide_chart(TidesState& s, const TideChartFields& f, double at);
std::optional<ChartTide> run_tide_chart(const TideChartJob& job);
void finish_tide_chart(TidesState& s, const TideChartJob& job, std::optional<ChartTide> answer);
void tide_chart_clear(TidesState& s, const std::string& view);

struct CurrentAtFields {
  double lat = 0, lon = 0, reach_m = 0, from = 0, to = 0;
};
struct CurrentJob {
  std::string view;  // empty for current_at
  std::uint64_t seq = 0;
  CurrentAtFields fields;
  DepthUnit unit = DepthUnit::metres;
  double at = 0;
};
std::optional<CurrentJob> begin_current_at(TidesState& s, const CurrentAtFields& f, DepthUnit unit, double at);
std::optional<CurrentJob> begin_current_view(TidesState& s, const std::string& view, const CurrentAtFields& f,
                                             DepthUnit unit, double at);
std::optional<CurrentAnswer> run_current(const CurrentJob& job);
void finish_current_at(TidesState& s, const CurrentJob& job, std::optional<CurrentAnswer> answer);
// An outdated job never clears a newer answer: without an answer the view is cleared only
// while it still carries the job's number.
void finish_current_view(TidesState& s, const CurrentJob& job, std::optional<CurrentAnswer> answer);
void current_clear(TidesState& s);

struct CurrentsMapFields {
  std::string view = "home";
  double west = 0, south = 0, east = 0, north = 0;
};
struct CurrentsMapJob {
  std::string view;
  std::uint64_t seq = 0;
  CurrentsMapFields fields;
  double at = 0;
};
std::optional<CurrentsMapJob> begin_currents_map(TidesState& s, const CurrentsMapFields& f, double at);
// Under the lock, before the work: false when a newer ask has replaced this one.
bool currents_map_still_wanted(const TidesState& s, const CurrentsMapJob& job);
CurrentArrows run_currents_map(const CurrentsMapJob& job);
void finish_currents_map(TidesState& s, const CurrentsMapJob& job, CurrentArrows arrows);
void currents_map_clear(TidesState& s, const std::string& view);

// A view is closed: its entries leave the three per-view stores.
void remove_view(TidesState& s, const std::string& view);

// The state document's sections (values only), under the state lock.
std::string tide_section_json(const TidesState& s);           // "tide"
std::string chart_tide_section_json(const TidesState& s);     // "chart_tide"
std::string current_section_json(const TidesState& s);        // "current"
std::string current_views_section_json(const TidesState& s);  // "current_views"
std::string current_arrows_section_json(const TidesState& s); // "current_arrows"
// In order: "tide", "chart_tide", "current", "current_views", "current_arrows".
void write_tide_sections(JsonWriter& w, const TidesState& s);
// "sky": for the boat's position (none without one) at the clock time plus the clock offset.
std::string sky_section_json(TidesState& s, std::optional<std::pair<double, double>> position, double t);
// The getter current_arrows_json: the view's arrows text, or "".
std::string current_arrows_json(const TidesState& s, const std::string& view);

}  // namespace navorin::tides
