/*
 * Checks the wind answers, the forecast areas and the store against values worked out by hand. One
 * helper builds grids with the same wind at each point and time, so a sample inside a grid has a
 * known result wherever it falls, while the area tests use only a grid's extent, steps and run.
 * Text is compared in full where key order and number format matter. The loading test works on
 * real files in a temporary directory, which it clears before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/base.h"
#include "weather/weather.h"

using namespace navorin::weather;

namespace {

// A negative dlat makes the rows run southwards from lat0. The far edge is lat0 + dlat * (nj - 1):
// 41 rows of -0.25 from 60 reach 50.
std::shared_ptr<ForecastGrid> uniform(double lat0, double lon0, double dlat, double dlon, unsigned ni, unsigned nj,
                                      float u, float v, std::vector<double> times, std::int64_t run = 0) {
  auto g = std::make_shared<ForecastGrid>();
  g->lat0 = lat0; g->lon0 = lon0; g->dlat = dlat; g->dlon = dlon; g->ni = ni; g->nj = nj; g->run = run;
  for (double t : times) {
    ForecastStep s;
    s.time = t;
    s.u = FieldValues(std::vector<float>(static_cast<std::size_t>(ni) * nj, u));
    s.v = FieldValues(std::vector<float>(static_cast<std::size_t>(ni) * nj, v));
    g->steps.push_back(std::move(s));
  }
  return g;
}

}  // namespace

TEST(Barbs, SpacingByZoom) {
  struct Case {
    Box box;
    double zoom, lat, lon;
  } cases[] = {{{-1, -1, 1, 1}, 8, 0.25, 0.25},        {{0, 59, 1, 61}, 8, 0.125, 0.25},
               {{-1, -1, 1, 1}, 5, 2, 2},              {{-1, -1, 1, 1}, 12, 0.015625, 0.015625},
               {{-1, -1, 1, 1}, 0, 64, 64}};
  for (const auto& c : cases) {
    auto [lat, lon] = barb_steps(c.box, c.zoom);
    // The steps are powers of two, so exact comparison holds. At zoom 5 a quarter degree is 11.4
    // pixels and doubles three times to 91, giving 2 degrees.
    EXPECT_EQ(lat, c.lat) << c.zoom;
    EXPECT_EQ(lon, c.lon) << c.zoom;
  }
}

TEST(Barbs, ClassesAndText) {
  const double knot = 0.5144444444444445;
  struct Case {
    double kn;
    int b;
  } cases[] = {{2.9, 0}, {3.001, 5}, {7.4, 5}, {7.51, 10}, {120, 100}};  // values pass through f32
  for (const auto& c : cases) {
    auto g = uniform(-5, 0, 1, 1, 11, 11, 0, static_cast<float>(-c.kn * knot), {0});
    auto b = wind_barbs_geojson({g}, AnyModel, {2, -1, 3, 1}, 5, 0);
    ASSERT_GT(b.count, 0u);
    EXPECT_NE(b.geojson.find("\"b\":" + std::to_string(c.b) + ","), std::string::npos) << c.kn << b.geojson;
  }
  auto g = uniform(-5, 0, 1, 1, 11, 11, 0, -10, {0}, 77);
  // With 2-degree steps at zoom 5 this narrow box holds a single lattice point, 2 east and 2
  // south, so the whole text can be compared. 10 m/s is 19.44 knots: class 20, written as 19.4.
  auto b = wind_barbs_geojson({g}, AnyModel, {2, -2, 2.1, -1.9}, 5, 0);
  EXPECT_EQ(b.geojson,
            "{\"features\":[{\"geometry\":{\"coordinates\":[2.0,-2.0],\"type\":\"Point\"},\"properties\":{\"b\":20,"
            "\"from\":0.0,\"gust\":null,\"kn\":19.4,\"s\":true},\"type\":\"Feature\"}],\"type\":\"FeatureCollection\"}");
  EXPECT_EQ(b.oldest_run, 77);
  EXPECT_EQ(wind_barbs_geojson({}, AnyModel, {2, -2, 3, -1}, 5, 0).geojson,
            "{\"features\":[],\"type\":\"FeatureCollection\"}");
}

TEST(Speeds, RasterSizeAndCells) {
  auto g = uniform(40, -130, 1, 1, 20, 20, 0, static_cast<float>(-7.125 * 0.5144444444444445), {0});
  auto r = wind_speeds_grid({g}, AnyModel, {-123, 47, -122, 48}, 10, 0);
  ASSERT_TRUE(r);
  // One degree at zoom 10 is 1456 pixels, and a sixth of that rounds up to 243. The height would
  // need about 360 rows and is capped at 320.
  EXPECT_EQ(r->cols, 243u);
  EXPECT_EQ(r->rows, 320u);
  // The unsigned casts matter: 713 is 2 * 256 + 201, and 201 would turn negative in a signed char.
  EXPECT_EQ(static_cast<unsigned char>(r->cells[0]) | (static_cast<unsigned char>(r->cells[1]) << 8), 713);
  auto tiny = wind_speeds_grid({g}, AnyModel, {-123, 47, -122.99, 47.01}, 3, 0);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->cols, 2u);
  EXPECT_EQ(tiny->rows, 2u);
  EXPECT_FALSE(wind_speeds_grid({g}, AnyModel, {0, 0, 1, 1}, 3, 0));  // no cell has wind
  auto edge = wind_speeds_grid({g}, AnyModel, {-112, 58, -110, 60}, 6, 0);
  ASSERT_TRUE(edge);
  EXPECT_EQ(static_cast<unsigned char>(edge->cells.back()), 0xff);  // outside the grid
}

TEST(Answers, WindAtAndModels) {
  auto gfs = uniform(60, 0, -0.25, 0.25, 41, 41, -10, 0, {0, 3600}, 100);
  // A negative u blows towards the west, so the wind comes from 90. The time 1800 lies halfway
  // between the two steps.
  auto a = wind_answer_json({gfs}, AnyModel, 3, 55, 5, 1800);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "{\"seq\":3,\"lat\":55.0,\"lon\":5.0,\"at\":1800.0,\"kn\":19.4,\"from_deg\":90.0,\"gust_kn\":null,"
                "\"made_unix\":100.0,\"model\":\"GFS\",\"resolution\":\"25 km\"}");
  EXPECT_FALSE(wind_answer_json({gfs}, AnyModel, 3, 55, 5, 1e9));
  EXPECT_EQ(shown_model_names({0, 1, 2}), (std::vector<std::string>{"HRRR", "GFS"}));
  EXPECT_TRUE(shown_model_names({}).empty());
}

TEST(Areas, ModelBoxesAndCoverage) {
  auto b = gfs_whole_area({10, 50, 12, 52});
  ASSERT_TRUE(b);
  EXPECT_EQ((std::vector<double>{b->west, b->south, b->east, b->north}), (std::vector<double>{9, 49, 13, 53}));
  b = gfs_quarter_area({-0.3, 50.1, 0.3, 50.5});
  // The view is 0.6 degrees wide and gets the least width of 4, so -2 to 2. In latitude, 2 degrees
  // either side of 50.3 gives 48.3 to 52.3, rounded outwards to 48 and 53.
  EXPECT_EQ((std::vector<double>{b->west, b->south, b->east, b->north}), (std::vector<double>{-2, 48, 2, 53}));
  EXPECT_FALSE(gfs_quarter_area({0, 60, 1, 50}));
  b = hrrr_area({-123, 47, -122, 48});
  EXPECT_EQ((std::vector<double>{b->west, b->south, b->east, b->north}), (std::vector<double>{-124, 46, -121, 49}));
  EXPECT_FALSE(hrrr_area({0, 47, 1, 48}));
  EXPECT_EQ(degree_cells({179, 0, -179, 1}), (std::vector<DegreeCell>{{0, 179}, {0, -180}}));
  EXPECT_TRUE(cell_covered({50, 10}, {10, 50, 11, 51}));
  EXPECT_FALSE(cell_covered({50, 10}, {10.5, 50, 12, 51}));
  // Covers longitudes 0 to 5 only, so the eastern half of the area is missing.
  auto west_half = uniform(60, 0, -1, 1, 6, 11, 0, 0, {1e10}, 5);
  auto m = missing_area({west_half}, 5, {0, 50, 10, 60}, 0);
  ASSERT_TRUE(m);
  EXPECT_EQ((std::vector<double>{m->west, m->south, m->east, m->north}), (std::vector<double>{5, 50, 10, 60}));
  EXPECT_FALSE(missing_area({west_half}, 5, {0, 50, 5, 60}, 0));
  auto older = uniform(60, 0, -0.25, 0.25, 21, 21, 0, 0, {1e10}, 6 * 3600);
  auto newer = uniform(60, 0, -0.25, 0.25, 21, 21, 0, 0, {1e10}, 12 * 3600);
  EXPECT_EQ(obsolete_grids({older, newer}, 0), (std::vector<std::size_t>{0}));
  EXPECT_EQ(obsolete_grids({newer}, 1e10 + 1), (std::vector<std::size_t>{0}));
  EXPECT_EQ(due_run_time(1767243599), 1767204000);  // 2026-01-01 04:59:59 -> 2025-12-31 18:00
  EXPECT_EQ(due_run_time(1767243600), 1767225600);
  EXPECT_EQ(due_run_for_model(true, 1767236400), 1767225600);  // HRRR at 03:00 -> 00:00
}

TEST(Store, SummaryTimes) {
  auto g = uniform(60, 0, -1, 1, 5, 5, 0, 0, {36000, 39600, 43200}, 7);
  EXPECT_EQ(forecast_summary_json({g}, 37800),
            "{\"source\":\"GFS\",\"made_unix\":7.0,\"first_unix\":36000.0,\"last_unix\":43200.0,"
            "\"times\":[36000.0,39600.0,43200.0],\"pieces\":1}");
  // At 40000 the list starts at 39600, the last step not after the given time; the step at 36000
  // has gone.
  EXPECT_EQ(forecast_summary_json({g}, 40000).find("\"times\":[39600.0,43200.0]") != std::string::npos, true);
  EXPECT_EQ(forecast_summary_json({}, 0), "null");
}

TEST(Store, LoadDropsMissingAndStrayPieces) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / ("navorin-weather-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "gfs-1-0_0_1_1.grb2") << "stray";
  std::ofstream(dir / "forecast.grb2") << "not grib";
  // One entry names an absent file and the other a path outside the directory; both are dropped
  // and the list is written back empty.
  std::ofstream(dir / "pieces.json") << R"([{"file":"gone.grb2","run_unix":1,"got_unix":2.0},{"file":"../x","run_unix":1,"got_unix":2.0}])";
  auto kept = load_kept_forecast(dir.string(), 0);
  EXPECT_TRUE(kept.grids.empty());
  EXPECT_FALSE(fs::exists(dir / "gfs-1-0_0_1_1.grb2"));
  EXPECT_TRUE(fs::exists(dir / "forecast.grb2"));  // the older form is never swept
  auto text = navorin::read_file((dir / "pieces.json").string());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "[]");
  fs::remove_all(dir);
}

// The points themselves come from the route plan (the routes folder tests them).
TEST(WindAlong, Answer) {
  std::vector<RoutePoint> pts;
  for (double t = 900; t <= 3300; t += 300) pts.push_back({t, 50, -1 + t / 3300, 90.0});
  // A point without a heading must still give an answer, so all nine count.
  pts[0].heading.reset();
  auto g = uniform(60, -5, -1, 1, 20, 20, -10, 0, {0, 4000});
  auto [text, count] = wind_along_json({g}, AnyModel, pts);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(text.substr(0, 46), "[{\"t\":900.0,\"kn\":19.4,\"from\":90.0,\"gust\":null,");
  // Both times lie after the last step at 4000, so neither point gives text.
  EXPECT_EQ(wind_along_json({g}, AnyModel, {{5000, 50, 0, std::nullopt}, {6000, 50, 0, 0.0}}).first, "[]");
}
