// The forecast store while loads, downloads and wind answers overlap. Pieces are real GRIB2
// files made with ecCodes from its GRIB2 sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "weather/download.h"
#include "weather/test_grib.h"
#include "weather/weather.h"

using namespace navorin::weather;
namespace fs = std::filesystem;

namespace {

constexpr double kRun = 1797660000;  // 2026-12-19 06:00 UTC

// u and v at 10 m for forecast hours 3 and 6 of the run, on a 1-degree grid of 4 x 3 points
// whose north-west corner is (lat, lon).
std::string piece_bytes(double lat, double lon, double u) {
  std::string out;
  for (long hour : {3L, 6L})
    for (long number : {2L, 3L}) {
      TestGribField f;
      f.number = number;
      f.hour = hour;
      f.ni = 4;
      f.nj = 3;
      f.north = lat;
      f.west = lon;
      f.south = lat - 2;
      f.east = lon + 3;
      f.values.assign(12, number == 2 ? u : -1.0);
      std::string failed;
      std::string msg = test_grib_message(f, &failed);
      EXPECT_EQ(failed, "");
      out += msg;
    }
  return out;
}

// What a download brings: the piece's grid and note, its file written into the folder.
struct Piece {
  std::shared_ptr<ForecastGrid> grid;
  Note note;
};
Piece download_piece(const std::string& folder, double lat, double lon, double u) {
  auto bytes = piece_bytes(lat, lon, u);
  auto r = scan_grib(bytes);
  auto* g = std::get_if<ForecastGrid>(&r);
  EXPECT_TRUE(g) << (g ? "" : grib_error_text(std::get<GribError>(r)));
  Piece p;
  p.grid = std::make_shared<ForecastGrid>(*g);
  p.grid->run = static_cast<std::int64_t>(kRun);
  p.note = {piece_name(*p.grid, p.grid->run), static_cast<std::int64_t>(kRun), kRun + 100};
  EXPECT_TRUE(navorin::write_file_atomic((fs::path(folder) / p.note.file).string(), bytes));
  return p;
}

std::set<std::string> listed_files(const std::string& folder) {
  std::set<std::string> out;
  auto text = navorin::read_file((fs::path(folder) / "pieces.json").string());
  if (!text) return out;
  for (auto& n : nlohmann::json::parse(*text)) out.insert(n["file"].get<std::string>());
  return out;
}

class ForecastStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("navorin-store-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_.folder = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  WeatherStore store_;
  const double now_ = kRun + 3600;  // both forecast hours still ahead
};

// A download ends while a load reads the folder: its piece stays in memory, in "pieces.json"
// and on disk, whichever comes first.
TEST_F(ForecastStore, DownloadDuringLoadIsKept) {
  auto a = download_piece(dir_.string(), 50, 0, 1);
  add_forecast_piece(store_, a.grid, a.note, now_);

  // The download's file is written before the load sweeps; its note comes after.
  begin_forecast_load(store_);
  store_.downloading = std::pair<std::size_t, std::size_t>{0, 0};
  auto b = download_piece(dir_.string(), 40, 10, 2);
  auto loaded = load_kept_forecast(dir_.string(), now_, false);
  install_loaded_forecast(store_, std::move(loaded), now_);
  EXPECT_TRUE(fs::exists(dir_ / b.note.file)) << "the load swept a piece still being added";
  store_.downloading.reset();
  add_forecast_piece(store_, b.grid, b.note, now_);

  // The next download's note lands between the load's read and its install.
  begin_forecast_load(store_);
  loaded = load_kept_forecast(dir_.string(), now_, false);
  auto c = download_piece(dir_.string(), 30, 20, 3);
  add_forecast_piece(store_, c.grid, c.note, now_);
  install_loaded_forecast(store_, std::move(loaded), now_);

  std::set<std::string> want{a.note.file, b.note.file, c.note.file};
  std::set<std::string> in_memory;
  for (auto& n : store_.notes) in_memory.insert(n.file);
  EXPECT_EQ(in_memory, want);
  EXPECT_EQ(store_.grids->size(), 3u);
  EXPECT_EQ(listed_files(dir_.string()), want);
  for (auto& f : want) EXPECT_TRUE(fs::exists(dir_ / f)) << f;
  auto answer = sample_wind(*store_.grids, AnyModel, 29, 21, kRun + 3 * 3600);
  ASSERT_TRUE(answer);
  EXPECT_NEAR(answer->sample.u, 3, 1e-3);

  // And a fresh start reads exactly those.
  auto again = load_kept_forecast(dir_.string(), now_);
  EXPECT_EQ(again.notes.size(), 3u);
}

// Loads, downloads and answers on their own threads, as the core runs them: the answers always
// see a whole list, and at the end every downloaded piece is kept in memory, listed and on disk.
TEST_F(ForecastStore, LoadsDownloadsAndAnswersOverlap) {
  std::mutex mutex;  // the state lock
  std::atomic<bool> done{false};
  std::atomic<int> answered{0}, broken{0};
  std::vector<std::string> added;

  auto loader = [&] {
    while (!done) {
      std::uint64_t generation;
      {
        std::lock_guard l(mutex);
        begin_forecast_load(store_);
        generation = store_.load_generation;
      }
      auto loaded = load_kept_forecast(dir_.string(), now_, false);
      std::lock_guard l(mutex);
      if (store_.load_generation == generation) install_loaded_forecast(store_, std::move(loaded), now_);
    }
  };
  auto reader = [&] {
    while (!done) {
      std::shared_ptr<const GridList> grids;
      {
        std::lock_guard l(mutex);
        grids = store_.grids;
      }
      for (const auto& g : *grids)
        if (!g || g->steps.size() != 2 || g->steps[0].u.size() != 12) ++broken;
      if (!grids->empty()) {
        auto& g = *grids->back();
        if (sample_grid(g, g.lat0 - 1, g.lon0 + 1, kRun + 4 * 3600)) ++answered;
      }
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(loader);
  threads.emplace_back(loader);
  threads.emplace_back(reader);
  threads.emplace_back(reader);
  // One download at a time, each to its own box so that none covers another.
  for (int k = 0; k < 24; ++k) {
    {
      std::lock_guard l(mutex);
      store_.downloading = std::pair<std::size_t, std::size_t>{0, 0};
    }
    auto p = download_piece(dir_.string(), 80 - 3 * (k / 6), 10 + 5 * (k % 6), k);
    std::lock_guard l(mutex);
    store_.downloading.reset();
    added.push_back(p.note.file);
    add_forecast_piece(store_, p.grid, p.note, now_);
  }
  done = true;
  for (auto& t : threads) t.join();

  EXPECT_EQ(broken.load(), 0);
  EXPECT_GT(answered.load(), 0);
  std::set<std::string> want(added.begin(), added.end()), in_memory;
  for (auto& n : store_.notes) in_memory.insert(n.file);
  EXPECT_EQ(in_memory, want);
  EXPECT_EQ(store_.grids->size(), want.size());
  EXPECT_EQ(listed_files(dir_.string()), want);
  for (auto& f : want) EXPECT_TRUE(fs::exists(dir_ / f)) << f;
}

// The sweep of a download's end removes the stray and obsolete files in the job given to
// write_later, not where the store is changed (under the state lock).
TEST_F(ForecastStore, SweptFilesAreRemovedInTheLaterJob) {
  std::vector<std::function<void()>> later;
  store_.write_later = [&](std::function<void()> job) { later.push_back(std::move(job)); };
  const auto stray = dir_ / "gfs-9-stray.grb2";
  std::ofstream(stray) << "left by a crash";
  auto a = download_piece(dir_.string(), 50, 0, 1);
  add_forecast_piece(store_, a.grid, a.note, now_);
  EXPECT_TRUE(fs::exists(stray)) << "removed under the lock";
  ASSERT_FALSE(later.empty());
  for (auto& job : later) job();
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_TRUE(fs::exists(dir_ / a.note.file));
  EXPECT_EQ(listed_files(dir_.string()), (std::set<std::string>{a.note.file}));
}

// A download whose hours have all passed keeps nothing, and says so to the sailor who asked
// for it; one still ahead is kept without a word; the automatic update stays quiet.
TEST_F(ForecastStore, DownloadAlreadyOutOfDateSaysSo) {
  struct Case {
    const char* what;
    double now;
    bool user, kept;
  };
  for (const Case& c : {Case{"ahead", now_, true, true}, Case{"passed, asked for", kRun + 7 * 3600, true, false},
                        Case{"passed, automatic", kRun + 7 * 3600, false, false}}) {
    SCOPED_TRACE(c.what);
    std::mutex mutex;
    WeatherPart part;
    part.store.folder = dir_.string();
    WeatherHost host;
    host.mutex = &mutex;
    host.part = &part;
    host.now = [&] { return c.now; };
    host.clear_maps = [] {};
    auto p = download_piece(dir_.string(), 50, 0, 1);
    DownloadOutcome out;
    out.kind = OutcomeKind::NewPiece;
    out.grid = p.grid;
    out.note = p.note;
    out.run = static_cast<std::int64_t>(kRun);
    out.key = "Quarter " + std::to_string(out.run);
    DownloadJob job;
    job.user = c.user;
    finish_forecast_download(host, job, out);
    auto section = nlohmann::json::parse(part.json);
    EXPECT_EQ(section["forecast"].is_null(), !c.kept);
    EXPECT_EQ(listed_files(dir_.string()).size(), c.kept ? 1u : 0u);
    EXPECT_EQ(fs::exists(dir_ / p.note.file), c.kept);
    if (c.user && !c.kept)
      EXPECT_EQ(section["error"], "The forecast that came is already out of date, so it wasn't kept. Check this device's date and time.");
    else
      EXPECT_TRUE(section["error"].is_null()) << section["error"];
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

}  // namespace
