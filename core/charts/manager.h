// The chart manager: its part of the core state, the "charts" section, reloading the
// installed charts, the chart jobs, the download offer and opening the charts folder.
// The state lives inside the core's state record and is guarded by the core's one lock;
// everything slow runs on the caller's (blocking) thread and takes the lock only briefly.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "charts/charts.h"

namespace navorin::charts {

struct ChartJob {
  std::string kind, phase, current;
  std::uint64_t done = 0, total = 0, bytes_done = 0, bytes_total = 0;
};

struct ChartOffer {
  std::uint64_t seq = 0;
  double lat = 0, lon = 0;
  std::string at;  // "map" or "boat"
  bool some_installed = false;
};

struct OnDeviceGroup {
  std::string title;
  std::vector<std::string> names;
  std::uint64_t count = 0, size = 0;
};

struct MapView {
  double lat = 0, lon = 0, zoom = 0;
};

using VeilKey = std::tuple<std::string, std::uint32_t, std::uint32_t>;

enum class JobKind { get, update, remove, remove_area, remove_titled, catalogue, upgrade };
struct JobRequest {
  JobKind kind = JobKind::get;
  std::string name_or_title;  // charts_remove's name, charts_remove_titled's title
};

struct ChartsState {
  std::optional<Area> area;
  std::optional<MapView> map_view;
  std::vector<std::pair<double, double>> dismissed;  // lat, lon
  std::optional<ChartOffer> offer;
  std::uint64_t offer_counter = 0;
  std::vector<CellStatus> area_cells, installed_cells;
  std::vector<OnDeviceGroup> on_device;
  std::uint64_t veil_catalogue_count = 0;
  std::vector<VeilKey> veil_keys;
  std::optional<std::string> folder;
  std::optional<ChartJob> job;
  std::optional<std::string> last_error, chartset;
  // The middle of the chart set's own bounds (lat, lon): the home when the catalogue at hand
  // does not know the installed cells (a set got from a mirror, opened without it).
  std::optional<std::pair<double, double>> chartset_home;
  // What the running job has to say even when it succeeds (a cell not fully updated).
  std::vector<std::string> job_notes;
  // The installed cell that the last chart set build could not read; cleared by a build that
  // succeeds (or finds nothing to build).
  std::optional<std::string> unreadable_cell;
  // The indicator's words while the chart set can't be built (a full device, an unreadable
  // cell, anything else): the map does not show the installed charts, so nothing is up to date.
  std::optional<std::string> build_failure;
  // The chart set was found damaged and is being built again; cleared by the build's end.
  bool rebuilding_damaged = false;
  // The charts folder can be read but not written: the set is shown, and nothing is saved.
  bool read_only = false;
  std::optional<double> checked_at;  // unix seconds
  std::shared_ptr<const Catalogue> catalogue = std::make_shared<const Catalogue>();
  // Read by the running job without the lock.
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::string veil_geojson;
  std::uint64_t installed_count = 0, installed_size = 0, coverage_version = 0, veil_version = 0;
  // Reloads are numbered when they start; an older one never overwrites a newer one's result.
  std::uint64_t reload_started = 0, reload_stored = 0;
  // Openings of the charts folder asked for and not yet ended; the chart jobs asked for
  // meanwhile wait for them, in the order asked.
  std::uint32_t opening = 0;
  std::vector<JobRequest> held;
};

// How the manager reaches the core: the lock and state it lives in, the wall clock, and a
// way to start blocking jobs. `keep` holds the owner of both alive.
struct ChartsHost {
  std::shared_ptr<void> keep;
  std::mutex* mutex = nullptr;
  ChartsState* state = nullptr;
  std::function<double()> wall_now;
  std::function<void(std::function<void()>)> submit;
  unsigned compile_workers = 0;  // 0: the machine's
  // The cell archive download; download_file when empty (tests put local copies in place).
  std::function<Status(const HttpAgent&, const std::string& url, const std::string& destination,
                       std::optional<std::uint64_t> expected, const CancelFlag&, const DownloadProgress&)>
      download;
  // Called under the lock with every change of the running job's progress (tests follow it).
  std::function<void(const ChartJob&)> job_seen;
};

// ---- The "charts" section -------------------------------------------------------------------

struct ChartsSection {
  std::string indicator = "yellow", indicator_text = "No charts installed";
  std::optional<std::string> action = std::string("get");
  std::optional<Area> area;
  std::string groups_json = "[]";  // ChartGroup objects, members in their order
  std::uint64_t get_count = 0, get_size = 0, updates = 0, remove_count = 0, remove_size = 0, installed_count = 0,
                installed_size = 0;
  std::optional<std::string> job_json, last_error, chartset;
  std::uint64_t coverage_version = 0, veil_version = 0;
  std::optional<std::pair<double, double>> home;  // lat, lon
  std::optional<std::string> offer_json;
  std::string on_device_json = "[]";
  std::optional<std::string> unreadable_cell;
  // Its title in the catalogue (the name when the catalogue does not list it).
  std::optional<std::string> unreadable_title;
};
ChartsSection charts_view(const ChartsState& s, double now);
std::string purpose_name(std::uint8_t band);
std::string count_text(std::uint64_t n, const std::string& suffix);

std::string coverage_geojson(const ChartsState& s);
std::string veil_geojson(const ChartsState& s);

// ---- Commands and jobs ------------------------------------------------------------------------

void reload_installed_charts(const ChartsHost& host);
// Under the lock the area is set; the reload runs as a job of its own.
void set_charts_area(const ChartsHost& host, const Area& area);
// Called on the command's own thread before open_charts_folder is started, so that a job asked
// for right after charts_open waits for the opening instead of being lost.
void begin_opening(const ChartsHost& host);
void open_charts_folder(const ChartsHost& host, const std::string& dir);
// Why a job can't be done in the charts folder: it can't be written.
std::string read_only_text(const std::string& dir);

// Runs one chart job to its end on the calling thread (dropped when another job runs; held
// until the end while the charts folder is being opened).
void run_chart_job(const ChartsHost& host, const JobRequest& request);
std::optional<std::string> tls_refusal_message(const std::string& download_text);
std::string job_error_text(const ChartsError& e, JobKind kind);
// Decimal megabytes as the pages write them: "under 0.1 MB", "3.6 MB", "12 MB".
std::string size_words(std::uint64_t bytes);

// ---- Offer -------------------------------------------------------------------------------------

struct BoatFix {
  double lat = 0, lon = 0;
};
void update_chart_offer(ChartsState& s, std::optional<BoatFix> boat);
void charts_map_view(ChartsState& s, double lat, double lon, double zoom, std::optional<BoatFix> boat);
void charts_offer_dismiss(ChartsState& s);
double distance_nm(double lat, double lon, double lat2, double lon2);

}  // namespace navorin::charts
