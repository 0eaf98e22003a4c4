// Map renderer speed: preparing one tile (GeoJSON tiling + painting, cold caches), one tile of
// a compiled NOAA chart at zooms 12-16, and frame times over a sequence of pans and zooms at
// 1280x800 with warm caches.
// Run: QT_QPA_PLATFORM=offscreen build/bench/renderer/renderer_bench
// The chart benchmark compiles US4MD81M into a temporary folder unless NAVORIN_CHART_SET names
// a compiled set (its OUT.mbtiles, with OUT.style.json and the sprite sheets beside it).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include <unistd.h>

#include "maplibre/maplibre.h"
#include "maplibre/test_fixtures.h"
#include "tiles/tiles.h"

namespace {

using namespace navorin::maplibre;

const std::string kStyle = std::string(NAVORIN_SOURCE_DIR) + "/tests/renderer/styles/world.json";

void ensure_app() {
  static int argc = 1;
  static char name[] = "renderer_bench";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// One tile at zoom 4 over Europe (dense coasts), decoded and painted from cold caches.
void BM_PrepareTile(benchmark::State& state) {
  ensure_app();
  MapRenderer map;
  if (!map.set_style_file(kStyle)) {
    state.SkipWithError("cannot load the style");
    return;
  }
  auto res = map.resources();
  std::vector<double> ms;
  int zoom = int(state.range(0));
  TileId id{zoom, int(0.51 * (1 << zoom)), int(0.33 * (1 << zoom))};
  for (auto _ : state) {
    TileCache cache(64, 64u << 20, 1);
    auto t0 = std::chrono::steady_clock::now();
    auto pic = paint_tile(*res, cache, id, zoom + 0.5, 1);
    benchmark::DoNotOptimize(pic);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
}
BENCHMARK(BM_PrepareTile)->Arg(2)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

// One chart-like vector tile from an MBTiles file: 400 depth areas, 400 contour lines and
// 600 soundings with text, gzip-compressed; read, inflated, decoded, painted and laid out.
void BM_PrepareVectorTile(benchmark::State& state) {
  ensure_app();
  using namespace navorin::maplibre::testing;
  std::vector<MvtFeature> areas, lines, soundings;
  for (int i = 0; i < 400; ++i) {
    int x = (i % 20) * 200, y = (i / 20) * 200;
    areas.push_back({3, {{{x, y}, {x + 190, y}, {x + 190, y + 190}, {x, y + 190}}}, {{"kind", i % 3 ? "deep" : "shallow"}}});
    lines.push_back({2, {{{x, y + 50}, {x + 60, y + 80}, {x + 120, y + 40}, {x + 200, y + 90}}}, {{"valdco", std::to_string(i % 30)}}});
  }
  for (int i = 0; i < 600; ++i)
    soundings.push_back({1, {{{(i * 37) % 4096, (i * 91) % 4096}}}, {{"depth", std::to_string((i * 13) % 40) + ".5"}}});
  std::string tile = mvt_layer("areas", areas) + mvt_layer("lines", lines) + mvt_layer("soundg", soundings);
  std::string path = (std::filesystem::temp_directory_path() / "navorin-bench-chart.mbtiles").string();
  std::filesystem::remove(path);
  if (!write_mbtiles(path, {{12, 2000, 1400, gzip(tile)}}, 0, 14)) {
    state.SkipWithError("cannot write the tile set");
    return;
  }
  std::string style = R"({"version": 8, "sources": {"enc": {"type": "vector", "url": "mbtiles://)" + path + R"("}},
    "layers": [
      {"id": "depare", "type": "fill", "source": "enc", "source-layer": "areas",
       "paint": {"fill-color": ["match", ["get", "kind"], "shallow", "#8fc1e3", "#ffffff"], "fill-outline-color": "#8090a0"}},
      {"id": "depcnt", "type": "line", "source": "enc", "source-layer": "lines",
       "paint": {"line-color": "#6080a0", "line-width": 1.2, "line-dasharray": [2, 1]}},
      {"id": "soundg", "type": "symbol", "source": "enc", "source-layer": "soundg",
       "layout": {"text-field": ["to-string", ["get", "depth"]], "text-font": ["Noto Sans Regular"], "text-size": 11},
       "paint": {"text-color": "#333333", "text-halo-color": "#ffffff", "text-halo-width": 1}}]})";
  MapRenderer map;
  if (!map.set_style_text(style, "")) {
    state.SkipWithError("cannot load the style");
    return;
  }
  auto res = map.resources();
  std::vector<double> ms;
  for (auto _ : state) {
    TileCache cache(64, 64u << 20, 1);
    auto t0 = std::chrono::steady_clock::now();
    auto pic = paint_tile(*res, cache, TileId{12, 2000, 1400}, 12.5, 1);
    benchmark::DoNotOptimize(pic);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  std::filesystem::remove(path);
}
BENCHMARK(BM_PrepareVectorTile)->Unit(benchmark::kMillisecond);

// The compiled chart set and its style with the folders filled in; nothing when it cannot be made.
struct ChartSet {
  std::string mbtiles;
  std::string style;
};

// The folder the benchmark compiled into, removed when the program ends.
struct MadeFolder {
  std::string path;
  ~MadeFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

const std::optional<ChartSet>& chart_set() {
  static std::optional<ChartSet> set = []() -> std::optional<ChartSet> {
    namespace fs = std::filesystem;
    std::string out;
    if (const char* given = std::getenv("NAVORIN_CHART_SET"); given && *given) {
      out = given;
    } else {
      fs::path dir = fs::temp_directory_path() / ("navorin-bench-chart-" + std::to_string(::getpid()));
      fs::create_directories(dir);
      static MadeFolder made;
      made.path = dir.string();
      out = (dir / "US4MD81M.mbtiles").string();
      std::string cell = std::string(NAVORIN_SOURCE_DIR) + "/tests/data/enc/US4MD81M/US4MD81M.000";
      navorin::CellProvider provider = [&cell](std::uint64_t) { return navorin::read_chart_cell_file(cell); };
      auto r = navorin::compile_charts(1, provider, "US4MD81M", out, [](std::uint64_t, std::uint64_t) { return true; });
      if (!std::holds_alternative<navorin::CompileSummary>(r)) return std::nullopt;
    }
    fs::path stylePath = fs::path(out).replace_extension("style.json");
    auto text = navorin::read_file(stylePath.string());
    if (!text) return std::nullopt;
    std::string style = *text, dir = fs::absolute(out).parent_path().string();
    for (std::string key : {"{TILES_DIR}", "{CHARTS_DIR}", "{DATA_DIR}"})
      for (size_t at; (at = style.find(key)) != std::string::npos;) style.replace(at, key.size(), dir);
    return ChartSet{out, style};
  }();
  return set;
}

// Tiles the chart has at `zoom`, or the children of its deepest tiles when it stops earlier.
std::vector<TileId> chart_tiles(const std::string& mbtiles, int zoom) {
  std::vector<TileId> out;
  auto db = navorin::sqlite::Database::open(mbtiles, SQLITE_OPEN_READONLY, navorin::sqlite::kChartBusyTimeoutMs);
  if (!db) return out;
  auto st = db->prepare("SELECT zoom_level, tile_column, tile_row FROM tiles WHERE zoom_level = "
                        "(SELECT min(max(zoom_level), ?1) FROM tiles)");
  if (!st) return out;
  st->bind(1, std::int64_t(zoom));
  while (true) {
    auto row = st->step();
    if (!row || !*row) break;
    int z = int(st->column_int(0)), x = int(st->column_int(1)), y = (1 << z) - 1 - int(st->column_int(2));
    int k = 1 << (zoom - z);
    // A corner child is enough for a deeper zoom: it keeps the sample the size of the set.
    out.push_back(TileId{zoom, x * k + k / 2, y * k + k / 2});
  }
  return out;
}

// One tile of the compiled chart, read, inflated, decoded and painted with symbols laid out,
// from cold caches; each iteration takes the next tile of the set at that zoom.
void BM_PrepareChartTile(benchmark::State& state) {
  ensure_app();
  const auto& set = chart_set();
  if (!set) {
    state.SkipWithError("cannot compile or read the chart set");
    return;
  }
  MapRenderer map;
  if (!map.set_style_text(set->style, "")) {
    state.SkipWithError("cannot load the chart style");
    return;
  }
  int zoom = int(state.range(0));
  std::vector<TileId> tiles = chart_tiles(set->mbtiles, zoom);
  if (tiles.empty()) {
    state.SkipWithError("no tiles in the chart set");
    return;
  }
  std::shuffle(tiles.begin(), tiles.end(), std::mt19937(7));
  auto res = map.resources();
  std::vector<double> ms;
  size_t next = 0;
  for (auto _ : state) {
    TileCache cache(64, 64u << 20, 1);
    TileId id = tiles[next++ % tiles.size()];
    auto t0 = std::chrono::steady_clock::now();
    auto pic = paint_tile(*res, cache, id, zoom + 0.5, 1);
    benchmark::DoNotOptimize(pic);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["tiles"] = double(tiles.size());
}
BENCHMARK(BM_PrepareChartTile)->DenseRange(12, 16)->Unit(benchmark::kMillisecond);

// Frames over 60 camera steps (pans of 40 px, zooms in and out, a turn), after one warm-up
// pass, so that every tile picture comes from the cache.
void BM_FrameSequence(benchmark::State& state) {
  ensure_app();
  MapRenderer map;
  map.set_size(QSize(1280, 800), 1);
  if (!map.set_style_file(kStyle)) {
    state.SkipWithError("cannot load the style");
    return;
  }
  std::vector<Camera> steps;
  Camera cam{50, 2, 4.2, 0};
  for (int i = 0; i < 60; ++i) {
    if (i % 20 < 10) cam.longitude += 40 / (512 * std::pow(2.0, cam.zoom)) * 360;  // 40-px pans east
    else cam.zoom += (i % 20 < 15 ? 0.1 : -0.1);
    if (i == 40) cam.bearing = 15;
    steps.push_back(cam);
  }
  for (const auto& c : steps) {  // warm the caches
    map.set_camera(c);
    map.render(true);
  }
  std::vector<double> ms;
  for (auto _ : state) {
    for (const auto& c : steps) {
      map.set_camera(c);
      auto t0 = std::chrono::steady_clock::now();
      QImage img = map.render(true);
      benchmark::DoNotOptimize(img);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
}
BENCHMARK(BM_FrameSequence)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
