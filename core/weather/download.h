// Forecast downloads from the GRIB filter service.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "weather/weather.h"

namespace navorin::weather {

enum class ForecastModel { Quarter, Whole, Hrrr };
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// The service's base address; NAVORIN_FORECAST_SERVER replaces it (tests, mirrors), and
// NAVORIN_FORECAST_CA_FILE names a CA for such a server.
std::string forecast_server();
std::optional<std::string> forecast_ca_file();

std::vector<std::int64_t> candidate_runs(double t);
int model_resolution(ForecastModel m);
std::string grib_filter_url(const std::string& base, std::int64_t run, int hour, const Box& box, ForecastModel model);

enum class FetchKind { Grib, Cancelled, RateLimited, Failed };
struct FetchResult {
  FetchKind kind = FetchKind::Failed;
  std::string bytes;
  std::string message, detail;
  bool offline = false;
};
FetchResult judge_answer(long status, const std::string& body);
FetchResult fetch_grib(const std::string& url, const CancelFlag& cancel);

enum class OutcomeKind { NewPiece, NothingNew, Cancelled, RateLimited, Failed };
struct DownloadOutcome {
  OutcomeKind kind = OutcomeKind::Failed;
  std::shared_ptr<ForecastGrid> grid;
  Note note;
  std::int64_t run = 0;
  std::string key;
  std::string message, detail;
  bool offline = false;
};
struct DownloadJob {
  std::string base, folder;
  std::shared_ptr<const GridList> grids;
  std::vector<std::string> asked;
  std::optional<std::int64_t> last_run;
  double now = 0;
  Box box;  // the model's download box
  bool user = false;
  ForecastModel model = ForecastModel::Quarter;
};
using Fetcher = std::function<FetchResult(const std::string& url)>;
// fetch_grib with 0.6 s between the starts of one job's requests.
Fetcher spaced_fetcher(CancelFlag cancel);
using HourProgress = std::function<void(std::size_t done, std::size_t total)>;
DownloadOutcome download_forecast(const DownloadJob& job, const Fetcher& fetch, const HourProgress& progress);

// The forecast part of the core's state: the kept forecast, the running download's flag and
// the "weather" section written from them.
struct WeatherPart {
  // Read by the running forecast download without the lock; none when no download runs.
  CancelFlag cancel;
  // The kept forecast and the answers' figures; `json` is rewritten from it on each change.
  WeatherStore store;
  // The "weather" section as its owner writes it.
  std::string json =
      R"({"forecast":null,"downloading":null,"downloading_model":null,"downloading_part":null,"error":null,)"
      R"("detail":null,"failure":null,"shown_made_unix":null,"newer_likely":false,"offline":false,"zoom_in":false,"busy":false,)"
      R"("shown_models":[]})";
};

// How the forecast loads, downloads and updates reach the core. The part and the function
// objects other than `submit` and `spawn_update` are used under `mutex`.
struct WeatherHost {
  std::mutex* mutex = nullptr;
  WeatherPart* part = nullptr;
  std::function<double()> now;                             // the wall clock
  std::function<std::string()> wind_model;                 // "map.wind_model", empty when unset
  std::function<std::optional<std::string>()> settings_path;
  std::function<void()> clear_maps;                        // wind maps drawn from the old forecast
  std::function<void(std::function<void()>)> submit;       // a blocking job
  // Starts the automatic update's task, which calls `forecast_update_step` until it ends.
  std::function<void(const Box&, std::uint64_t generation, std::vector<ForecastModel>)> spawn_update;
};

int wind_filter(std::string_view wind_model);
void weather_changed(WeatherPart& w);
// Loads the kept forecast of the folder beside the settings file, off the lock.
void open_weather_folder(const WeatherHost& h);
// False when a download already runs, no folder is open or the model does not cover the view.
bool start_download(const WeatherHost& h, const Box& view, bool user, ForecastModel model,
                    std::pair<std::size_t, std::size_t> part);
// Called under the lock when a download ends, for its back-off and its piece.
void finish_forecast_download(const WeatherHost& h, const DownloadJob& job, DownloadOutcome out);
// A new chart view's box starts its automatic update unless it is the same box.
void start_update(const WeatherHost& h, const Box& box);
// One round of an update task: the wait before the next round, none when the task ends.
std::optional<std::chrono::milliseconds> forecast_update_step(const WeatherHost& h, const Box& box,
                                                              std::uint64_t generation,
                                                              const std::vector<ForecastModel>& models);
constexpr std::chrono::milliseconds kUpdateFirstWait{3000};

}  // namespace navorin::weather
