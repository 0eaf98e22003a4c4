// Map renderer speed: preparing one tile (GeoJSON tiling + painting, cold caches) and frame
// times over a sequence of pans and zooms at 1280x800 with warm caches.
// Run: QT_QPA_PLATFORM=offscreen build/bench/renderer/renderer_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>

#include <filesystem>

#include "maplibre/maplibre.h"
#include "maplibre/test_fixtures.h"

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
