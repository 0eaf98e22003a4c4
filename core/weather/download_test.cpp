/*
 * Checks the request addresses, the judging of answers and the download job without reaching the
 * forecast service. The job tests pass download_forecast a fetcher that records each address and
 * hands a made-up status and body to judge_answer, so the order and number of requests can be
 * checked without the pauses of spaced_fetcher. Only the last test calls fetch_grib itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "weather/download.h"

using namespace navorin::weather;

TEST(Requests, FilterServiceTexts) {
  const std::int64_t run = 1767268800;  // 2026-01-01 12:00 UTC
  const std::string b = "https://h";
  const std::string f = "&var_UGRD=on&var_VGRD=on&lev_10_m_above_ground=on&var_GUST=on&lev_surface=on&subregion=";
  // Boxes are given as west, south, east, north. The cases cover a plain box, one across 180
  // degrees, the whole globe, equal west and east edges, and Hrrr, whose hour has two digits
  // instead of three.
  struct Case {
    ForecastModel model;
    int hour;
    Box box;
    std::string url;
  } cases[] = {
      {ForecastModel::Quarter, 3, {-124, 46, -121, 49},
       b + "/cgi-bin/filter_gfs_0p25.pl?dir=%2Fgfs.20260101%2F12%2Fatmos&file=gfs.t12z.pgrb2.0p25.f003" + f +
           "&toplat=49&leftlon=-124&rightlon=-121&bottomlat=46"},
      {ForecastModel::Whole, 120, {170, -10, -170, 10},  // across 180 degrees
       b + "/cgi-bin/filter_gfs_1p00.pl?dir=%2Fgfs.20260101%2F12%2Fatmos&file=gfs.t12z.pgrb2.1p00.f120" + f +
           "&toplat=10&leftlon=170&rightlon=190&bottomlat=-10"},
      {ForecastModel::Whole, 0, {-180, -90, 180, 90},
       b + "/cgi-bin/filter_gfs_1p00.pl?dir=%2Fgfs.20260101%2F12%2Fatmos&file=gfs.t12z.pgrb2.1p00.f000" + f +
           "&toplat=90&leftlon=0&rightlon=359&bottomlat=-90"},
      {ForecastModel::Quarter, 6, {10.5, 50, 10.5, 51},
       b + "/cgi-bin/filter_gfs_0p25.pl?dir=%2Fgfs.20260101%2F12%2Fatmos&file=gfs.t12z.pgrb2.0p25.f006" + f +
           "&toplat=51&leftlon=0&rightlon=359&bottomlat=50"},
      {ForecastModel::Hrrr, 7, {-124, 46, -121, 49},
       b + "/cgi-bin/filter_hrrr_2d.pl?dir=%2Fhrrr.20260101%2Fconus&file=hrrr.t12z.wrfsfcf07.grib2" + f +
           "&toplat=49&leftlon=-124&rightlon=-121&bottomlat=46"},
  };
  for (const auto& c : cases) EXPECT_EQ(grib_filter_url(b, run, c.hour, c.box, c.model), c.url);
  // 100 seconds into a six-hour block still gives that block's start first, then steps back 21600
  // seconds at a time.
  EXPECT_EQ(candidate_runs(1767268800 + 100), (std::vector<std::int64_t>{1767268800, 1767247200, 1767225600, 1767204000}));
}

TEST(Requests, JudgingAnswers) {
  EXPECT_EQ(judge_answer(200, "GRIB....").kind, FetchKind::Grib);
  EXPECT_EQ(judge_answer(429, "").kind, FetchKind::RateLimited);
  // The words count even with status 200.
  EXPECT_EQ(judge_answer(200, "<html>Over Rate Limit</html>").kind, FetchKind::RateLimited);
  auto r = judge_answer(404, "no such file \xff");
  EXPECT_EQ(r.kind, FetchKind::Failed);
  EXPECT_EQ(r.message, "The forecast isn't ready yet. Try again later.");
  // The invalid byte 0xff comes back as the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(r.detail, "HTTP 404: no such file \xEF\xBF\xBD");
  // One byte short of the "GRIB" mark, so it fails in spite of status 200.
  r = judge_answer(200, "GRI");
  EXPECT_EQ(r.detail, "HTTP 200: GRI");
}

TEST(Job, ProbesRunsAndHours) {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-wdl-" + std::to_string(::getpid()));
  DownloadJob job;
  job.base = "https://h";
  job.folder = dir.string();
  job.now = 1767268800 + 2 * 3600;  // 14:00: the 12:00 run isn't out, the 06:00 one is
  job.box = {0, 50, 2, 52};
  job.model = ForecastModel::Quarter;
  std::vector<std::string> asked;
  auto out = download_forecast(job, [&](const std::string& url) {
    asked.push_back(url);
    if (url.find("t12z") != std::string::npos) return judge_answer(404, "not yet");
    // This passes judge_answer, which looks at the first four bytes only, so the job goes on to
    // fetch all its hours before scan_grib refuses them.
    return judge_answer(200, "GRIB not really");
  }, {});
  // An ASSERT, because the lines below index the first three requests.
  ASSERT_GE(asked.size(), 3u);
  EXPECT_NE(asked[0].find("gfs.t12z.pgrb2.0p25.f120"), std::string::npos);
  EXPECT_NE(asked[1].find("gfs.t06z.pgrb2.0p25.f120"), std::string::npos);
  EXPECT_NE(asked[1].find("&toplat=51&leftlon=0&rightlon=1&bottomlat=50"), std::string::npos);  // the probe box
  EXPECT_NE(asked[2].find("gfs.t06z.pgrb2.0p25.f003"), std::string::npos);  // 8 h after the run: from hour 3
  // Two probes, then hours 3 to 120 in steps of 3, which is 40 requests.
  EXPECT_EQ(asked.size(), 2u + 40u);
  // The bodies aren't real GRIB: the job fails with the reader's words and keeps nothing.
  EXPECT_EQ(out.kind, OutcomeKind::Failed);
  EXPECT_EQ(out.message, "This GRIB file is damaged (an unknown GRIB edition).");
  EXPECT_EQ(out.detail, "downloaded");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // A rate limit while probing ends the job at once.
  asked.clear();
  out = download_forecast(job, [&](const std::string& url) {
    asked.push_back(url);
    return judge_answer(429, "");
  }, {});
  EXPECT_EQ(out.kind, OutcomeKind::RateLimited);
  // One request shows that no older run was tried after the rate limit.
  EXPECT_EQ(asked.size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST(Job, RefusesPlainHttp) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto r = fetch_grib("http://127.0.0.1:9/x", cancel);
  EXPECT_EQ(r.kind, FetchKind::Failed);
  EXPECT_EQ(r.message, "Couldn't download the forecast. Check the internet connection and try again.");
  *cancel = true;
  // The flag is tested before the request is set up, so this returns without using the network.
  EXPECT_EQ(fetch_grib("https://127.0.0.1:9/x", cancel).kind, FetchKind::Cancelled);
}
