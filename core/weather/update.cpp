// Forecast downloads and the automatic update of the chart view's forecast, with the back-off
// after failures. The core's lock, clock, settings and pool come through WeatherHost.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/base.h"
#include "weather/download.h"

namespace navorin::weather {

namespace {

std::optional<Box> model_area(ForecastModel model, const Box& view) {
  return model == ForecastModel::Hrrr    ? hrrr_area(view)
         : model == ForecastModel::Whole ? gfs_whole_area(view)
                                         : gfs_quarter_area(view);
}

// One step of a view's automatic update for one model: 0 nothing to do, -1 started, else
// the seconds to wait. A pause after a failure is waited out rather than ending the update,
// so a view that stays put gets its forecast once the service is back.
double check_newer_forecast(const WeatherHost& h, const Box& view, ForecastModel model,
                            std::pair<std::size_t, std::size_t> part) {
  {
    std::lock_guard l(*h.mutex);
    auto& w = h.part->store;
    const double now = h.now();
    if (now < w.retry_after) return w.retry_after - now + 0.1;
    auto box = model_area(model, view);
    const auto& last = w.last_run[static_cast<int>(model)];
    if (box && last && *last >= due_run_for_model(model == ForecastModel::Hrrr, now)) {
      auto missing = missing_area(*w.grids, *last, *box, model_resolution(model));
      if (!missing) return 0;
      static const char* keys[] = {"Quarter", "Whole", "Hrrr"};
      std::string key = std::string(keys[static_cast<int>(model)]) + " " + std::to_string(*last) + " " +
                        format_double(missing->west) + " " + format_double(missing->south) + " " +
                        format_double(missing->east) + " " + format_double(missing->north);
      if (std::find(w.asked.begin(), w.asked.end(), key) != w.asked.end()) return 0;
    }
    if (h.part->cancel) return 2.0;
    if (now - w.download_started < 20) return 20 - (now - w.download_started) + 0.1;
  }
  start_download(h, view, false, model, part);
  return -1;
}

// The failure as the wind key says it: the message, and the service's status when it answered.
std::string failure_words(const DownloadOutcome& out) {
  std::string t = out.message;
  if (out.detail.rfind("HTTP ", 0) == 0) {
    std::string status = out.detail.substr(5, out.detail.find(':') == std::string::npos ? std::string::npos
                                                                                          : out.detail.find(':') - 5);
    const char* why = status == "404" ? " (not found)" : status == "403" ? " (refused)"
                    : status.size() == 3 && status[0] == '5' ? " (a fault of the service)" : "";
    t += " NOAA's forecast service answered HTTP " + status + why + ".";
  }
  return t;
}

}  // namespace

// Wind answers sample every model unless the user chose GFS alone.
int wind_filter(std::string_view wind_model) { return wind_model == "gfs" ? GfsOnly : AnyModel; }

void weather_changed(WeatherPart& w) { w.json = weather_section_json(w.store); }

void open_weather_folder(const WeatherHost& h) {
  std::string folder;
  std::uint64_t generation = 0;
  {
    std::lock_guard l(*h.mutex);
    auto path = h.settings_path();
    if (!path) return;
    auto parent = std::filesystem::path(*path).parent_path();
    folder = (parent.empty() ? std::filesystem::path("weather") : parent / "weather").string();
    auto& w = h.part->store;
    w.folder = folder;
    w.write_later = h.submit;
    begin_forecast_load(w);
    generation = w.load_generation;
  }
  h.submit([h, folder, generation] {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    double now = 0;
    {
      std::lock_guard l(*h.mutex);
      if (h.part->store.load_generation != generation) return;
      now = h.now();
    }
    // The prune waits for the install, under the lock, where downloads add their pieces.
    auto kept = load_kept_forecast(folder, now, false);
    std::lock_guard l(*h.mutex);
    // Two quick loads: only the one started last installs its result.
    if (h.part->store.load_generation != generation) return;
    install_loaded_forecast(h.part->store, std::move(kept), h.now());
    h.clear_maps();
    weather_changed(*h.part);
  });
}

bool start_download(const WeatherHost& h, const Box& view, bool user, ForecastModel model,
                    std::pair<std::size_t, std::size_t> part) {
  auto box = model_area(model, view);
  if (!box) return false;
  DownloadJob job;
  CancelFlag cancel;
  {
    std::lock_guard l(*h.mutex);
    auto& w = h.part->store;
    if (!w.folder || h.part->cancel) return false;  // one download at a time
    cancel = h.part->cancel = std::make_shared<std::atomic<bool>>(false);
    w.downloading = std::pair<std::size_t, std::size_t>{0, 0};
    w.download_started = h.now();
    w.downloading_model = model == ForecastModel::Hrrr ? "HRRR" : "GFS";
    w.downloading_part = part;
    if (user) w.error.reset(), w.detail.reset();
    job = {forecast_server(), *w.folder, w.grids, w.asked, w.last_run[static_cast<int>(model)], h.now(), *box, user,
           model};
    weather_changed(*h.part);
  }
  h.submit([h, job = std::move(job), cancel] {
    auto out = download_forecast(job, spaced_fetcher(cancel), [&](std::size_t i, std::size_t n) {
      std::lock_guard l(*h.mutex);
      auto& w = h.part->store;
      if (w.downloading) w.downloading = std::pair{i, n}, weather_changed(*h.part);
    });
    std::lock_guard l(*h.mutex);
    finish_forecast_download(h, job, std::move(out));
  });
  return true;
}

void finish_forecast_download(const WeatherHost& h, const DownloadJob& job, DownloadOutcome out) {
  auto& w = h.part->store;
  const double now = h.now();
  w.downloading.reset();
  w.downloading_model.reset();
  w.downloading_part.reset();
  h.part->cancel.reset();
  switch (out.kind) {
    case OutcomeKind::Cancelled: break;
    case OutcomeKind::RateLimited:
      w.retry_after = now + 3600;
      w.busy = true;
      w.offline = false;
      w.failure.reset();  // "busy" says it
      if (job.user) w.error = "NOAA asked the app to slow down. It will try again in an hour.", w.detail.reset();
      break;
    case OutcomeKind::Failed:
      // Ten minutes, doubling with each failure in a row up to an hour.
      w.failures = std::min(w.failures + 1, 8);
      w.retry_after = now + std::min(600.0 * std::exp2(w.failures - 1), 3600.0);
      w.offline = out.offline;
      w.failure = failure_words(out);
      if (job.user) {
        w.error = out.message;
        if (out.detail.empty()) w.detail.reset();
        else w.detail = out.detail;
      }
      break;
    case OutcomeKind::NothingNew:
    case OutcomeKind::NewPiece:
      w.retry_after = 0;
      w.failures = 0;
      w.busy = w.offline = false;
      w.failure.reset();
      w.last_run[static_cast<int>(job.model)] = out.run;
      if (out.kind == OutcomeKind::NewPiece) {
        w.asked.push_back(out.key);
        // A forecast whose hours have all passed is not kept: a clock far off, most likely.
        if (!add_forecast_piece(w, out.grid, out.note, now) && job.user) {
          w.error = "The forecast that came is already out of date, so it wasn't kept. Check this device's date and time.";
          w.detail.reset();
        }
        h.clear_maps();
      }
      break;
  }
  weather_changed(*h.part);
}

void start_update(const WeatherHost& h, const Box& box) {
  std::vector<ForecastModel> models;
  std::uint64_t generation = 0;
  {
    std::lock_guard l(*h.mutex);
    auto& w = h.part->store;
    auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    if (w.update_box && same(w.update_box->west, box.west) && same(w.update_box->south, box.south) &&
        same(w.update_box->east, box.east) && same(w.update_box->north, box.north))
      return;
    w.update_box = box;
    generation = ++w.update_generation;
    if (w.zoom_in) models = {ForecastModel::Whole};
    else if (h.wind_model() == "gfs") models = {ForecastModel::Quarter};
    else {
      if (hrrr_area(box)) models.push_back(ForecastModel::Hrrr);
      models.push_back(ForecastModel::Quarter);
    }
  }
  h.spawn_update(box, generation, std::move(models));
}

std::optional<std::chrono::milliseconds> forecast_update_step(const WeatherHost& h, const Box& box,
                                                              std::uint64_t generation,
                                                              const std::vector<ForecastModel>& models) {
  {
    std::lock_guard l(*h.mutex);
    if (h.part->store.update_generation != generation) return std::nullopt;
  }
  double wait = 0;
  for (std::size_t k = 0; k < models.size() && wait == 0; ++k)
    wait = check_newer_forecast(h, box, models[k], {k + 1, models.size()});
  if (wait == 0) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long>(wait < 0 ? 2000 : std::min(wait, 7200.0) * 1000));
}

}  // namespace navorin::weather
