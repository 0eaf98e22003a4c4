#include <gtest/gtest.h>

#include <filesystem>

#include "maplibre/maplibre.h"
#include "maplibre/test_fixtures.h"

namespace navorin::maplibre {
namespace {

using namespace testing;

std::string temp_dir() {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-maplibre-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

TEST(Mvt, DecodesLayersFeaturesAndGeometry) {
  std::string tile = mvt_layer("depare", {{3, {{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}}, {{"kind", "deep"}}},
                                          {2, {{{10, 20}, {30, 40}}, {{50, 60}, {70, 80}}}, {}},
                                          {1, {{{100, 200}}}, {{"name", "Bell"}}}});
  auto d = decode_mvt(tile);
  ASSERT_TRUE(d) << d.message();
  const TileLayer* l = d->layer("depare");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->features.size(), 3u);
  const auto& poly = l->features[0];
  EXPECT_EQ(poly.type, GeomType::Polygon);
  ASSERT_EQ(poly.geometry.size(), 1u);
  EXPECT_EQ(poly.geometry[0].size(), 5u);  // closed
  EXPECT_EQ(poly.geometry[0].back(), QPointF(0, 0));
  EXPECT_EQ(*poly.property("kind"), Value("deep"));
  EXPECT_EQ(l->features[1].geometry.size(), 2u);  // two line parts, cursor carried over
  EXPECT_EQ(l->features[1].geometry[1][1], QPointF(70, 80));
  EXPECT_STREQ(l->features[2].geometry_type(), "Point");
}

TEST(Mvt, RefusesMalformedTilesAndBombs) {
  std::string good = mvt_layer("a", {{1, {{{1, 1}}}, {{"k", "v"}}}});
  for (size_t cut : {size_t(3), good.size() / 2, good.size() - 1}) EXPECT_FALSE(decode_mvt(good.substr(0, cut))) << cut;
  // A tag index past the key table.
  std::string body = field_varint(15, 2) + field_bytes(1, "a") +
                     field_bytes(2, field_varint(3, 1) + field_bytes(2, packed({5, 0})) +
                                        field_bytes(4, packed({command(1, 1), zz(1), zz(1)})));
  EXPECT_FALSE(decode_mvt(field_bytes(3, body)));
  // A move command promising more points than there are.
  body = field_varint(15, 2) + field_bytes(1, "a") +
         field_bytes(2, field_varint(3, 2) + field_bytes(4, packed({command(1, 9), zz(1)})));
  EXPECT_FALSE(decode_mvt(field_bytes(3, body)));
  std::string zeros(1 << 20, '\0');
  EXPECT_FALSE(gunzip(gzip(zeros), 1000));
  EXPECT_EQ(gunzip(gzip(zeros))->size(), zeros.size());
  EXPECT_FALSE(gunzip(gzip(zeros).substr(0, 100)));
}

TEST(Mvt, SurvivesDamagedBytes) {
  // Every single-byte change and every cut of a small tile: an error or a tile, never a crash.
  std::string good = mvt_layer("a", {{3, {{{0, 0}, {10, 0}, {10, 10}}}, {{"k", "v"}, {"n", "m"}}},
                                     {2, {{{1, 2}, {3, 4}, {5, 6}}}, {{"k", "w"}}}});
  int decoded = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    for (int v : {0x00, 0x7f, 0x80, 0xff, good[i] ^ 0x08}) {
      std::string bad = good;
      bad[i] = char(v);
      decoded += decode_mvt(bad).ok();
    }
    decoded += decode_mvt(good.substr(0, i)).ok();
  }
  EXPECT_GT(decoded, 0);
}

TEST(Mbtiles, ReadsGzipTilesWithTmsRowsAndMetadata) {
  std::string path = temp_dir() + "/rows.mbtiles";
  std::filesystem::remove(path);
  // Two tiles at zoom 2 in the same column: the XYZ row must come back where it went in.
  ASSERT_TRUE(write_mbtiles(path, {{2, 1, 0, gzip(mvt_layer("l", {{1, {{{5, 5}}}, {{"row", "north"}}}}))},
                                   {2, 1, 3, mvt_layer("l", {{1, {{{5, 5}}}, {{"row", "south"}}}})}},
                            0, 2));
  auto src = MbtilesSource::open(path);
  ASSERT_TRUE(src) << src.message();
  EXPECT_EQ((*src)->maxzoom(), 2);
  EXPECT_EQ((*src)->metadata().at("format"), "pbf");
  auto north = (*src)->load({2, 1, 0});
  ASSERT_TRUE(north) << north.message();
  EXPECT_EQ(*(*north)->layer("l")->features[0].property("row"), Value("north"));
  auto south = (*src)->load({2, 1, 3});
  ASSERT_TRUE(south);
  EXPECT_EQ(*(*south)->layer("l")->features[0].property("row"), Value("south"));
  auto absent = (*src)->load({2, 0, 0});
  ASSERT_TRUE(absent);
  EXPECT_TRUE((*absent)->layers.empty());
  EXPECT_FALSE(MbtilesSource::open(temp_dir() + "/missing.mbtiles"));
}

// A tile that can't be read is an error, never an empty tile, and its file is named once for
// its owner to check: a damaged page, damaged gzip data, bytes that are no vector tile.
TEST(Mbtiles, UnreadableTilesAreErrorsAndNameTheirFile) {
  std::string good = gzip(mvt_layer("l", {{1, {{{5, 5}}}, {}}}));
  std::string bad_gzip = good.substr(0, 10) + std::string(40, '\x55');
  struct Case {
    const char* name;
    std::vector<MbtilesTile> tiles;
    bool damage_page;
  } cases[] = {
      {"page", {{2, 1, 0, good}}, true},
      {"gzip", {{2, 1, 0, bad_gzip}}, false},
      {"mvt", {{2, 1, 0, std::string("\x1a\xff\xff\xff\x0f", 5)}}, false},
  };
  MbtilesSource::take_failed_files();
  for (const auto& c : cases) {
    std::string path = temp_dir() + "/unreadable-" + c.name + ".mbtiles";
    std::filesystem::remove(path);
    ASSERT_TRUE(write_mbtiles(path, c.tiles, 0, 2));
    if (c.damage_page) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'tiles'", -1, &st, nullptr);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      int root = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      int page = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      sqlite3_close(db);
      std::FILE* f = std::fopen(path.c_str(), "r+b");
      ASSERT_TRUE(f);
      std::fseek(f, long(root - 1) * page, SEEK_SET);
      std::string junk(size_t(page), '\xa5');
      std::fwrite(junk.data(), 1, junk.size(), f);
      std::fclose(f);
    }
    auto src = MbtilesSource::open(path);
    ASSERT_TRUE(src) << c.name << ": " << src.message();
    for (int twice = 0; twice < 2; ++twice) EXPECT_FALSE((*src)->load({2, 1, 0})) << c.name;
    EXPECT_EQ(MbtilesSource::take_failed_files(), std::vector<std::string>{path}) << c.name;
  }
  // A tile that is not there is no failure.
  std::string path = temp_dir() + "/whole.mbtiles";
  std::filesystem::remove(path);
  ASSERT_TRUE(write_mbtiles(path, {{2, 1, 0, good}}, 0, 2));
  auto src = MbtilesSource::open(path);
  ASSERT_TRUE(src);
  EXPECT_TRUE((*src)->load({2, 1, 0}));
  EXPECT_TRUE((*src)->load({2, 0, 0}));
  EXPECT_TRUE(MbtilesSource::take_failed_files().empty());
}

TEST(GeoJson, ClipsToTilesWithBufferAndSimplifiesByZoom) {
  // A line across the whole world along the equator, a square and a far point.
  std::string text = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"n":1},"geometry":{"type":"LineString","coordinates":[[-170,0.5],[-60,0.5],[0,0.5],[60,0.5],[170,0.5]]}},
    {"type":"Feature","properties":{"n":2},"geometry":{"type":"Polygon","coordinates":[[[-10,-10],[10,-10],[10,10],[-10,10],[-10,-10]]]}},
    {"type":"Feature","properties":{"n":3},"geometry":{"type":"Point","coordinates":[120,-40]}}]})";
  auto src = GeoJsonSource::parse(text);
  ASSERT_TRUE(src) << src.message();
  auto tile = (*src)->load({2, 2, 1});  // lon 0..90, lat 0..66.5
  ASSERT_TRUE(tile);
  const auto& feats = (*tile)->layers[0].features;
  ASSERT_EQ(feats.size(), 2u);  // the line and the square; the point lies elsewhere
  for (const auto& f : feats)
    for (const auto& part : f.geometry)
      for (const auto& p : part) {
        // Inside the tile plus its quarter-tile buffer.
        EXPECT_GE(p.x(), -8192 * 0.25 - 1);
        EXPECT_LE(p.x(), 8192 * 1.25 + 1);
        EXPECT_GE(p.y(), -8192 * 0.25 - 1);
        EXPECT_LE(p.y(), 8192 * 1.25 + 1);
      }
  EXPECT_FALSE(GeoJsonSource::parse("{"));
  EXPECT_FALSE(GeoJsonSource::parse(R"({"type":"Feature","geometry":{"type":"Blob","coordinates":[]}})"));
  EXPECT_FALSE(GeoJsonSource::parse(R"({"type":"Point","coordinates":["a",1]})"));
}

TEST(GeoJson, DropsDetailBelowTheToleranceOnly) {
  // A zigzag of 0.001-degree teeth: gone at zoom 2, kept at zoom 16.
  std::string coords;
  for (int i = 0; i <= 100; ++i) coords += (i ? "," : "") + std::string("[") + std::to_string(i * 0.01) + "," + (i % 2 ? "0.001" : "0") + "]";
  auto src = GeoJsonSource::parse(R"({"type":"LineString","coordinates":[)" + coords + "]}");
  ASSERT_TRUE(src);
  auto low = (*src)->load({2, 2, 1});
  auto high = (*src)->load({10, 512, 511});  // lon 0..0.35
  ASSERT_TRUE(low && high);
  EXPECT_LE((*low)->layers[0].features[0].geometry[0].size(), 3u);
  EXPECT_GT((*high)->layers[0].features[0].geometry[0].size(), 30u);
}

}  // namespace
}  // namespace navorin::maplibre

namespace navorin::maplibre {
namespace {
TEST(TileCache, ForgetsTheLeastRecentlyUsedByCost) {
  LruCache<int> cache(10);
  cache.put("a", std::make_shared<int>(1), 4);
  cache.put("b", std::make_shared<int>(2), 4);
  ASSERT_TRUE(cache.get("a"));  // a is now the most recent
  cache.put("c", std::make_shared<int>(3), 4);
  EXPECT_TRUE(cache.get("a"));
  EXPECT_FALSE(cache.get("b"));
  EXPECT_EQ(cache.cost(), 8u);
  cache.put("huge", std::make_shared<int>(4), 50);  // kept alone, the rest goes
  EXPECT_TRUE(cache.get("huge"));
  EXPECT_EQ(cache.size(), 1u);
}

// A chart source whose every tile holds one long line: about `points` * 16 bytes decoded.
class HeavySource : public TileSource {
 public:
  explicit HeavySource(int points) : points_(points) {}
  Result<std::shared_ptr<const TileData>> load(const TileId&) const override {
    auto tile = std::make_shared<TileData>();
    tile->layers.push_back({"depcnt", 4096, {}});
    TileFeature line;
    line.type = GeomType::Line;
    line.geometry.emplace_back(size_t(points_), QPointF(1, 2));
    tile->layers[0].features.push_back(std::move(line));
    return std::shared_ptr<const TileData>(tile);
  }
  std::string cache_key() const override { return "heavy"; }

 private:
  int points_;
};

// Decoded tiles are held by their memory, not their number: panning over a dense chart kept
// hundreds of them, and the window's memory grew by hundreds of megabytes.
TEST(TileCache, DecodedTilesStayWithinTheirMemory) {
  TileCache cache;
  HeavySource heavy(100'000);  // 1.6 MB a tile
  std::vector<std::weak_ptr<const TileData>> seen;
  for (int x = 0; x < 200; ++x) seen.push_back(cache.data(heavy, {14, x, 0}));
  size_t held = 0;
  for (const auto& w : seen)
    if (auto tile = w.lock()) held += tile->layers[0].features[0].geometry[0].size() * sizeof(QPointF);
  EXPECT_LE(held, size_t(64) << 20);
  EXPECT_GT(held, size_t(8) << 20);  // still a cache
  EXPECT_TRUE(seen.back().lock());
}

// Each edit of a GeoJSON source (the ships, with every poll) is a new source: its tiles must
// not push the chart's out of the cache, nor be kept by the hundred.
TEST(TileCache, EditedGeoJsonTilesLeaveTheChartTiles) {
  TileCache cache;
  HeavySource chart(1000);
  std::weak_ptr<const TileData> chart_tile = cache.data(chart, {12, 1, 1});
  for (int edit = 0; edit < 600; ++edit) {
    std::string text = R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"n": )" +
                       std::to_string(edit) + R"(}, "geometry": {"type": "Point", "coordinates": [0.1, 0.1]}}]})";
    auto src = GeoJsonSource::parse(text);
    ASSERT_TRUE(src) << src.message();
    cache.data(**src, {12, 2048, 2047});
  }
  EXPECT_TRUE(chart_tile.lock()) << "the chart's tile was pushed out by old ship tiles";
}
}  // namespace
}  // namespace navorin::maplibre
