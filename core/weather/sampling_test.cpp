/*
 * Checks wind sampling on small made-up grids whose values encode column, row and step, so an
 * expected result can be worked out from the sampled position alone. One helper builds the grids,
 * and tests replace a field or the kind where a case needs it. The cases build up from a single
 * grid (edges, step times, missing values) to the choice between grids, then the box arithmetic,
 * the lattice and the JSON record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "weather/weather.h"

using namespace navorin::weather;

namespace {

// A lat/lon grid whose u is the column index and v the row index (plus 100 per step).
std::shared_ptr<ForecastGrid> latlon(double lat0, double lon0, double dlat, double dlon, unsigned ni, unsigned nj,
                                     std::vector<double> times, std::int64_t run = 0) {
  auto g = std::make_shared<ForecastGrid>();
  g->lat0 = lat0; g->lon0 = lon0; g->dlat = dlat; g->dlon = dlon; g->ni = ni; g->nj = nj; g->run = run;
  for (std::size_t s = 0; s < times.size(); ++s) {
    ForecastStep st;
    st.time = times[s];
    std::vector<float> u, v;
    for (unsigned j = 0; j < nj; ++j)
      for (unsigned i = 0; i < ni; ++i) {
        // The 100 per step makes a blend in time visible in u apart from the blend in space. The
        // gust gets the same values.
        u.push_back(static_cast<float>(i + 100 * s));
        v.push_back(static_cast<float>(j));
      }
    st.u = FieldValues(u);
    st.v = FieldValues(std::move(v));
    st.gust = FieldValues(std::move(u));
    g->steps.push_back(std::move(st));
  }
  return g;
}

}  // namespace

TEST(SampleGrid, SeamEdgesAndTimes) {
  auto global = latlon(90, 0, -1, 1, 360, 181, {0});
  auto s = sample_grid(*global, 10, 359.5, 0);
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->u, 359 * 0.5 + 0 * 0.5);  // between the last column and the first
  // Half a degree west of column 0 is the middle of the seam at index 359.5, the same spot as
  // above.
  s = sample_grid(*global, 10, -0.5, 0);
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->u, 179.5);
  auto regional = latlon(60, 0, -1, 1, 40, 20, {0});
  // Column 39 is the last and this grid doesn't go round the globe, so 39.5 has no right-hand
  // neighbour.
  EXPECT_FALSE(sample_grid(*regional, 50, 39.5, 0));
  s = sample_grid(*regional, 41, 39, 0);  // last row and column sample themselves
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->u, 39);
  EXPECT_DOUBLE_EQ(s->v, 19);
  EXPECT_FALSE(sample_grid(*regional, 40.5, 10, 0));
  // one step answers 5,400 s either way
  EXPECT_TRUE(sample_grid(*regional, 50, 10, 5400));
  EXPECT_FALSE(sample_grid(*regional, 50, 10, 5401));
  auto two = latlon(60, 0, -1, 1, 40, 20, {0, 3600});
  s = sample_grid(*two, 50, 10.5, 900);
  ASSERT_TRUE(s);
  // Column 10.5 reads 10.5 in the first step and 110.5 in the second; 900 of 3600 seconds adds a
  // quarter of the difference.
  EXPECT_DOUBLE_EQ(s->u, 10.5 + 25);
  EXPECT_FALSE(sample_grid(*two, 50, 10, 3601));
}

// A missing point reads the same whether the field keeps the file's integers or floats.
TEST(SampleGrid, MissingCornersAndGust) {
  for (bool packed : {true, false}) {
    auto g = latlon(60, 0, -1, 1, 4, 4, {0});
    constexpr double kMissing = 9.999e20;
    std::vector<double> u(16), gust(16);
    for (std::size_t k = 0; k < 16; ++k) u[k] = gust[k] = static_cast<double>(k % 4);
    // Row 1, column 2. The sample at 58.5, 1.5 uses rows 1 and 2 with columns 1 and 2 and so meets
    // it; the one at 57.5 uses rows 2 and 3 and doesn't.
    u[1 * 4 + 2] = kMissing;
    gust[3 * 4 + 3] = kMissing;
    auto scaling = packed ? std::optional(FieldValues::Scaling{}) : std::nullopt;
    g->steps[0].u = keep_decoded(u, kMissing, scaling, 0);
    // Makes sure each pass really tests the storage form it is meant to.
    ASSERT_EQ(g->steps[0].u.packed(), packed);
    EXPECT_FALSE(sample_grid(*g, 58.5, 1.5, 0));
    EXPECT_TRUE(sample_grid(*g, 57.5, 1.5, 0));
    g->steps[0].gust = keep_decoded(gust, kMissing, scaling, 0);
    // Only the gust is missing at one of these corners, so the wind must still come back.
    auto s = sample_grid(*g, 57.5, 2.5, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->u, 2.5);
    EXPECT_FALSE(s->gust);
  }
}

TEST(SampleWind, NewestRunThenFinest) {
  auto gfs = latlon(60, 0, -0.25, 0.25, 80, 80, {0}, 12 * 3600);
  auto hrrr = std::make_shared<ForecastGrid>(*latlon(60, 0, -0.25, 0.25, 80, 80, {0}, 6 * 3600));
  hrrr->kind = GridKind::Lambert;  // only its kind matters for the choice
  // a Lambert grid needs real constants to sample: keep the choice test on lat/lon twins
  auto fine = latlon(60, 0, -0.25, 0.25, 80, 80, {0}, 12 * 3600);
  auto coarse = latlon(60, 0, -1, 1, 20, 20, {0}, 12 * 3600);
  auto c = sample_wind({fine, coarse}, AnyModel, 55, 5, 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->resolution, 1);  // equal runs: the finer wins even earlier in the list
  auto older = latlon(60, 0, -0.25, 0.25, 80, 80, {0}, 6 * 3600);
  c = sample_wind({coarse, older}, AnyModel, 55, 5, 0);
  // The older grid is finer and comes last, yet the newer run keeps its place.
  EXPECT_EQ(c->resolution, 0);
  EXPECT_FALSE(sample_wind({hrrr}, GfsOnly, 55, 5, 0));
  EXPECT_EQ(grid_resolution(*latlon(0, 0, -0.25, 0.25, 2, 2, {0})), 1);
  EXPECT_EQ(grid_resolution(*latlon(0, 0, -1, 1, 2, 2, {0})), 0);
}

TEST(Wind, SpeedDirectionAndBoxes) {
  EXPECT_DOUBLE_EQ(wind_from_deg(0, -10), 0);
  EXPECT_DOUBLE_EQ(wind_from_deg(-10, 0), 90);
  EXPECT_DOUBLE_EQ(std::round(wind_speed_knots(10, 0) * 10) / 10, 19.4);
  // 170 east to 170 west crosses the antimeridian, so the width is 20, not 340.
  EXPECT_EQ(box_width({170, 0, -170, 1}), 20);
  EXPECT_EQ(box_width({10, 0, 10, 1}), 0);
  EXPECT_EQ(box_width({10, 0, 370, 1}), 360);
  EXPECT_TRUE(boxes_overlap({170, 0, -170, 10}, {-175, 5, -160, 6}));
  EXPECT_FALSE(boxes_overlap({170, 0, -170, 10}, {-165, 5, -160, 6}));
  // Columns run from 350 to 370, which wrap to -10 and 10; eleven rows down from 60 end at 50.
  auto b = grid_box(*latlon(60, 350, -1, 1, 21, 11, {0}));
  EXPECT_EQ(b.west, -10);
  EXPECT_EQ(b.east, 10);
  EXPECT_EQ(b.south, 50);
  EXPECT_EQ(b.north, 60);
}

TEST(Lattice, AcrossTheAntimeridianAndLimit) {
  auto global = latlon(90, 0, -1, 1, 360, 181, {0}, 5);
  // South equals north, so there is a single row, with longitudes 170, 175, -180, -175 and -170.
  auto l = sample_wind_lattice({global}, AnyModel, {170, 0, -170, 0}, 0, 1, 5, 100);
  ASSERT_EQ(l.samples.size(), 5u);
  EXPECT_EQ(l.samples[0].lon, 170);
  EXPECT_EQ(l.samples[2].lon, -180);
  EXPECT_EQ(l.samples[4].lon, -170);
  EXPECT_EQ(l.oldest_run, 5);
  // Each row has 11 columns, so a limit of 15 takes the whole row at latitude 0 and four points of
  // the next.
  l = sample_wind_lattice({global}, AnyModel, {0, 0, 10, 10}, 0, 1, 1, 15);
  EXPECT_EQ(l.samples.size(), 15u);
  EXPECT_EQ(l.samples.back().lat, 1);  // stopped inside the second row
  EXPECT_FALSE(sample_wind_lattice({global}, AnyModel, {0, 0, 10, 10}, 0, 0, 1, 15).found);
}

TEST(WindAlong, PointRecord) {
  auto g = latlon(60, 0, -1, 1, 20, 20, {0});
  g->steps[0].u = FieldValues(std::vector<float>(400, 0));
  g->steps[0].v = FieldValues(std::vector<float>(400, -10));
  g->steps[0].gust = std::nullopt;
  EXPECT_EQ(*wind_along_sample({g}, AnyModel, {0, 50, 5, std::nullopt}),
            "{\"t\":0.0,\"kn\":19.4,\"from\":0.0,\"gust\":null,\"heading\":null}");
  EXPECT_EQ(*wind_along_sample({g}, AnyModel, {0, 50, 5, 359.6}),
            "{\"t\":0.0,\"kn\":19.4,\"from\":0.0,\"gust\":null,\"heading\":360.0}");
  // The grid's last row is at latitude 41, so latitude 10 gives no record at all, not one full of
  // nulls.
  EXPECT_FALSE(wind_along_sample({g}, AnyModel, {0, 10, 5, std::nullopt}));
}
