// Forecast downloads from the GRIB filter service: requests, judging answers, the job.
// The chart library's downloader resumes files on disk; a forecast answer is a small body
// judged in memory (its error texts matter). Both make their requests through https_get.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/base.h"
#include "weather/download.h"

namespace navorin::weather {

namespace {

// Largest body fetch_grib keeps for one request, 8 MiB. A body of exactly this size still passes,
// since only a larger total stops the transfer.
constexpr std::size_t kBodyLimit = 8388608;

// Adds zeros on the left and never cuts: pad(3, 3) gives "003", while a number longer than the
// width stays whole.
std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Proleptic Gregorian date of a day count since 1970-01-01.
void civil(std::int64_t z, long& y, long& m, long& d) {
  // Days are recounted from 1 March of year 0, so that a leap day falls at the end of a counted
  // year; 146097 is the number of days in 400 Gregorian years. Day 20454 becomes 739922, which is
  // day 9437 of era 5.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, so 10 is January. For day 20454, yoe is 25 and doy is 306,
  // which gives mp 10, d 1 and m 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, hence the extra
  // one: 25 + 5 * 400 + 1 = 2026.
  y = static_cast<long>(yoe + era * 400 + (m <= 2));
}

}  // namespace

std::string forecast_server() {
  const char* v = std::getenv("NAVORIN_FORECAST_SERVER");
  // A variable that is set but empty counts as unset.
  if (v && *v) return v;
  return "https://nomads.ncep.noaa.gov";
}

std::optional<std::string> forecast_ca_file() {
  const char* v = std::getenv("NAVORIN_FORECAST_CA_FILE");
  if (v && *v) return std::string(v);
  return std::nullopt;
}

// Newest first: the start of the six-hour block (UTC) that holds t, then the three before it. The
// floor keeps times before 1970 in the right block, where a plain cast would round up.
std::vector<std::int64_t> candidate_runs(double t) {
  auto r = static_cast<std::int64_t>(std::floor(t / 21600)) * 21600;
  return {r, r - 21600, r - 43200, r - 64800};
}

int model_resolution(ForecastModel m) { return m == ForecastModel::Hrrr ? 2 : m == ForecastModel::Quarter ? 1 : 0; }
const char* model_key(ForecastModel m) {
  return m == ForecastModel::Hrrr ? "Hrrr" : m == ForecastModel::Quarter ? "Quarter" : "Whole";
}

std::string grib_filter_url(const std::string& base, std::int64_t run, int hour, const Box& box, ForecastModel model) {
  // Rounds down for negative times too, so the hour below stays within 0 to 23: a run of -3600
  // gives day -1 and hour 23.
  std::int64_t days = run >= 0 ? run / 86400 : -((-run + 86399) / 86400);
  long y, m, d;
  civil(days, y, m, d);
  const long hh = static_cast<long>((run - days * 86400) / 3600);
  const std::string date = pad(y, 4) + pad(m, 2) + pad(d, 2);
  const std::string fields = "&var_UGRD=on&var_VGRD=on&lev_10_m_above_ground=on&var_GUST=on&lev_surface=on&subregion=";
  double west = box.west, east = box.east;
  std::string u = base;
  if (model == ForecastModel::Hrrr) {
    u += "/cgi-bin/filter_hrrr_2d.pl?dir=%2Fhrrr." + date + "%2Fconus&file=hrrr.t" + pad(hh, 2) + "z.wrfsfcf" +
         pad(hour, 2) + ".grib2" + fields;
  } else {
    const char* r = model == ForecastModel::Whole ? "1p00" : "0p25";
    u += std::string("/cgi-bin/filter_gfs_") + r + ".pl?dir=%2Fgfs." + date + "%2F" + pad(hh, 2) +
         "%2Fatmos&file=gfs.t" + pad(hh, 2) + "z.pgrb2." + r + ".f" + pad(hour, 3) + fields;
    // Equal edges mean the whole circle here, not an empty box, and so does a span of 359 degrees
    // or more.
    if (east == west || std::fabs(east - west) >= 359) {
      west = 0;
      east = 359;
    } else if (east < west) {
      // A box across 180 degrees has its east edge below its west one; 170 to -170 is sent as 170
      // to 190, so that rightlon stays above leftlon.
      east += 360;
    }
  }
  u += "&toplat=" + format_double(box.north) + "&leftlon=" + format_double(west) + "&rightlon=" + format_double(east) +
       "&bottomlat=" + format_double(box.south);
  return u;
}

FetchResult judge_answer(long status, const std::string& body) {
  // Status 200 isn't enough, since an error page can come with it too: the body must also start
  // with "GRIB". Nothing past those four bytes is checked until scan_grib.
  if (status == 200 && body.size() >= 4 && body.compare(0, 4, "GRIB") == 0) return FetchResult{FetchKind::Grib, body};
  // The cap comes before the search, so rate limit words past the first 4096 bytes aren't seen. A
  // character cut in two by the cap is replaced like other invalid bytes.
  std::string text = replace_invalid_utf8(std::string_view(body).substr(0, std::min<std::size_t>(body.size(), 4096)));
  if (status == 429 || text.find("Over Rate Limit") != std::string::npos) return FetchResult{FetchKind::RateLimited, {}};
  FetchResult r{FetchKind::Failed, {}};
  r.message = "The forecast isn't ready yet. Try again later.";
  r.detail = "HTTP " + std::to_string(status) + ": " + text;
  return r;
}

FetchResult fetch_grib(const std::string& url, const CancelFlag& cancel) {
  if (cancel && *cancel) return FetchResult{FetchKind::Cancelled, {}};
  const std::string lost = "Couldn't download the forecast. Check the internet connection and try again.";
  std::string body;
  bool over = false;
  HttpsGet get;
  get.url = url;
  get.ca_file = forecast_ca_file();
  get.total_timeout_s = 60;
  get.connect_timeout_s = 20;
  get.on_body = [&](const char* p, std::size_t n) {
    // Tested before the append, so body never grows past the limit. `over` keeps the reason, which
    // the curl code alone wouldn't tell.
    if (body.size() + n > kBodyLimit) {
      over = true;
      return false;
    }
    body.append(p, n);
    return true;
  };
  get.stop = [&cancel] { return cancel && *cancel && cancel->load(); };
  HttpsAnswer a = https_get(get);
  CURLcode rc = a.code;
  if (rc == CURLE_FAILED_INIT) return FetchResult{FetchKind::Failed, {}, lost, a.error, false};
  if (rc == CURLE_ABORTED_BY_CALLBACK) return FetchResult{FetchKind::Cancelled, {}};
  // Must come before the general write error below, or an oversized answer would lose its own
  // detail.
  if (over) return FetchResult{FetchKind::Failed, {}, lost, "the answer is larger than 8 MiB", false};
  if (rc == CURLE_WRITE_ERROR || rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR)
    return FetchResult{FetchKind::Failed, {}, lost, a.error, false};
  if (rc != CURLE_OK) {
    // `offline` makes download_forecast stop at once instead of trying older runs. Codes not
    // listed here leave it false, and probing goes on to the next candidate.
    bool offline = rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT ||
                   rc == CURLE_READ_ERROR || rc == CURLE_SEND_ERROR;
    return FetchResult{FetchKind::Failed, {}, lost, a.error, offline};
  }
  return judge_answer(a.status, body);
}

Fetcher spaced_fetcher(CancelFlag cancel) {
  // Held by pointer so that copies of the returned function share one time.
  auto last = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  return [cancel, last](const std::string& url) {
    // The service asks for its requests to be spaced.
    if (*last) std::this_thread::sleep_until(**last + std::chrono::milliseconds(600));
    *last = std::chrono::steady_clock::now();
    // Tested after the wait, so a cancel during the pause starts no request.
    if (cancel && *cancel) return FetchResult{FetchKind::Cancelled, {}};
    return fetch_grib(url, cancel);
  };
}

// Picks a run, works out which area is still missing, fetches its hours one by one into a single
// buffer and writes that as one piece. The file is written only after the whole buffer has been
// scanned, so a failure or cancel midway keeps none of the hours.
DownloadOutcome download_forecast(const DownloadJob& job, const Fetcher& fetch, const HourProgress& progress) {
  DownloadOutcome out;
  auto fail = [&](FetchResult r) {
    out.kind = r.kind == FetchKind::Cancelled     ? OutcomeKind::Cancelled
               : r.kind == FetchKind::RateLimited ? OutcomeKind::RateLimited
                                                  : OutcomeKind::Failed;
    out.message = r.message;
    out.detail = r.detail;
    out.offline = r.offline;
    return out;
  };
  std::error_code ec;
  std::filesystem::create_directories(job.folder, ec);
  if (ec) return fail({FetchKind::Failed, {}, "Couldn't make the folder for forecasts.", ec.message(), false});

  const bool hrrr = job.model == ForecastModel::Hrrr;
  const int last_hour = hrrr ? 48 : 120;
  std::optional<std::int64_t> run;
  // An automatic job whose last run is still recent enough skips probing; a user's job always
  // probes.
  if (job.last_run && !job.user && *job.last_run >= due_run_for_model(hrrr, job.now)) run = job.last_run;
  if (!run) {
    // The probe asks for the run's last hour over a one-degree corner of the box, which keeps the
    // answer small and passes over a run whose last hour isn't served yet.
    Box probe{job.box.west, job.box.south, wrap_lon(job.box.west + 1), job.box.south + 1};
    FetchResult last;
    for (auto cand : candidate_runs(job.now)) {
      auto r = fetch(grib_filter_url(job.base, cand, last_hour, probe, job.model));
      if (r.kind == FetchKind::Grib) {
        run = cand;
        break;
      }
      // Only a plain failure leads to an older run. A cancel, a rate limit or a lost connection
      // would meet the next request as well.
      if (r.kind != FetchKind::Failed || r.offline) return fail(std::move(r));
      last = std::move(r);
    }
    if (!run) return fail(std::move(last));
  }
  out.run = *run;
  auto missing = missing_area(job.grids ? *job.grids : GridList{}, *run, job.box, model_resolution(job.model));
  if (!missing) {
    out.kind = OutcomeKind::NothingNew;
    return out;
  }
  out.key = std::string(model_key(job.model)) + " " + std::to_string(*run) + " " + format_double(missing->west) + " " +
            format_double(missing->south) + " " + format_double(missing->east) + " " + format_double(missing->north);
  // The key joins model, run and missing area, so an area already asked for in this run isn't
  // fetched again.
  if (std::find(job.asked.begin(), job.asked.end(), out.key) != job.asked.end()) {
    out.kind = OutcomeKind::NothingNew;
    return out;
  }
  const double h = (job.now - static_cast<double>(*run)) / 3600;
  // Starts a little before now: 8 hours after the run, Hrrr begins at hour 7 and the others at
  // floor(5 / 3) * 3 = 3. A run later than now starts at 0.
  int first = hrrr ? static_cast<int>(std::floor(std::max(h - 1, 0.0)))
                   : static_cast<int>(std::floor(std::max(h - 3, 0.0) / 3)) * 3;
  // With a very old run this still leaves one hour to fetch, the last.
  first = std::min(first, last_hour);
  std::vector<int> hours;
  for (int k = first; k <= last_hour; k += hrrr ? 1 : 3) hours.push_back(k);
  std::string buffer;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    // Called before each fetch with the number of hours already done, so it never reports the full
    // total.
    if (progress) progress(i, hours.size());
    auto r = fetch(grib_filter_url(job.base, *run, hours[i], *missing, job.model));
    if (r.kind != FetchKind::Grib) return fail(std::move(r));
    // Bounded like a file: a store piece over the reader's limit is refused at once.
    if (buffer.size() + r.bytes.size() > kGribFileLimit)
      return fail({FetchKind::Failed, {}, grib_error_text({GribErrorKind::TooBig, {}}), "downloaded", false});
    buffer += r.bytes;
  }
  auto scanned = scan_grib(buffer);
  if (auto* e = std::get_if<GribError>(&scanned))
    return fail({FetchKind::Failed, {}, grib_error_text(*e), "downloaded", false});
  auto grid = std::make_shared<ForecastGrid>(std::get<ForecastGrid>(std::move(scanned)));
  grid->run = *run;
  std::string name = piece_name(*grid, *run);
  auto written = write_file_atomic((std::filesystem::path(job.folder) / name).string(), buffer);
  if (!written) return fail({FetchKind::Failed, {}, "Couldn't keep the forecast on this device.", written.message(), false});
  out.kind = OutcomeKind::NewPiece;
  out.grid = std::move(grid);
  out.note = Note{name, *run, std::round(job.now)};
  return out;
}

}  // namespace navorin::weather
