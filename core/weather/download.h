// Forecast downloads from the GRIB filter service.
#pragma once

#include <atomic>
#include <functional>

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

}  // namespace navorin::weather
