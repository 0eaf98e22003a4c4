// The map item's share of a frame on the compiled NOAA chart at 1280x800: the frame plan the
// scene graph's sync asks for (tiles covering the view, cached pictures, symbols placed over
// the whole screen), while the GUI thread waits. Pans, a turn and a pinch, all from warm
// caches as during a gesture; and the time from a style load to a complete frame.
// Run: QT_QPA_PLATFORM=offscreen build/bench/map_item/map_item_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "maplibre/maplibre.h"
#include "tiles/tiles.h"

namespace {

using namespace navorin::maplibre;
using Clock = std::chrono::steady_clock;

void ensure_app() {
  static int argc = 1;
  static char name[] = "map_item_bench";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct MadeFolder {
  std::string path;
  ~MadeFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The chart's style with its folders filled in (compiled once into a temporary folder).
const std::optional<std::string>& chart_style() {
  static std::optional<std::string> style = []() -> std::optional<std::string> {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("navorin-bench-map-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    static MadeFolder made;
    made.path = dir.string();
    std::string out = (dir / "US4MD81M.mbtiles").string();
    std::string cell = std::string(NAVORIN_SOURCE_DIR) + "/tests/data/enc/US4MD81M/US4MD81M.000";
    navorin::CellProvider provider = [&cell](std::uint64_t) { return navorin::read_chart_cell_file(cell); };
    auto r = navorin::compile_charts(1, provider, "US4MD81M", out, [](std::uint64_t, std::uint64_t) { return true; });
    if (!std::holds_alternative<navorin::CompileSummary>(r)) return std::nullopt;
    auto text = navorin::read_file((dir / "US4MD81M.style.json").string());
    if (!text) return std::nullopt;
    std::string s = *text;
    for (std::string key : {"{TILES_DIR}", "{CHARTS_DIR}", "{DATA_DIR}"})
      for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), dir.string());
    return s;
  }();
  return style;
}

std::shared_ptr<TileCache> item_cache() {
  auto cache = std::make_shared<TileCache>();
  cache->set_symbol_sprites(true);  // as the QML item's shared cache
  return cache;
}

// Camera steps of a gesture: `kind` 0 pans 12 px a frame, 1 turns 2 degrees a frame, 2 pinches
// in quarter-zoom pictures (0.05 zoom a frame, in then out).
std::vector<Camera> gesture(int kind) {
  std::vector<Camera> out;
  Camera c{38.97, -76.48, 13, 0};
  for (int i = 0; i < 120; ++i) {
    if (kind == 0) c = pan_camera(c, QSizeF(1280, 800), QPointF(-12 * std::cos(i * 0.02), -12 * std::sin(i * 0.02)));
    if (kind == 1) c.bearing = std::fmod(c.bearing + 2, 360);
    if (kind == 2) c = scale_camera(c, QSizeF(1280, 800), std::pow(2.0, i < 60 ? 0.05 : -0.05), QPointF(512, 480));
    out.push_back(c);
  }
  return out;
}

// The compiled chart's style on a 1280x800 map; false (and the benchmark skipped) without it.
bool load_chart(benchmark::State& state, MapRenderer& map) {
  if (!chart_style()) {
    state.SkipWithError("cannot compile the chart");
    return false;
  }
  map.set_size(QSize(1280, 800), 1);
  if (!map.set_style_text(*chart_style(), "")) {
    state.SkipWithError("cannot load the chart style");
    return false;
  }
  return true;
}

void BM_FramePlan(benchmark::State& state) {
  ensure_app();
  MapRenderer map(item_cache());
  if (!load_chart(state, map)) return;
  int kind = int(state.range(0));
  if (kind == 2) map.set_paint_zoom_step(0.25);
  auto steps = gesture(kind);
  for (const auto& c : steps) {  // warm the caches, as the tiles of a gesture are by its frames
    map.set_camera(c);
    map.plan(true);
  }
  std::vector<double> ms;
  size_t symbols = 0;
  for (auto _ : state) {
    for (const auto& c : steps) {
      map.set_camera(c);
      auto t0 = Clock::now();
      FramePlan plan = map.plan(false);
      ms.push_back(ms_since(t0));
      symbols = std::max(symbols, plan.symbols.size());
      benchmark::DoNotOptimize(plan);
    }
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["max_ms"] = percentile(ms, 1);
  state.counters["symbols"] = double(symbols);
}
BENCHMARK(BM_FramePlan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// From reading the style to the first frame with every tile's own picture, cold caches.
void BM_StyleLoadToCompleteFrame(benchmark::State& state) {
  ensure_app();
  if (!chart_style()) {
    state.SkipWithError("cannot compile the chart");
    return;
  }
  std::vector<double> load_ms, total_ms;
  for (auto _ : state) {
    auto t0 = Clock::now();
    MapRenderer map(item_cache());
    map.set_size(QSize(1280, 800), 1);
    if (!map.set_style_text(*chart_style(), "")) {
      state.SkipWithError("cannot load the chart style");
      return;
    }
    load_ms.push_back(ms_since(t0));
    map.set_camera({38.97, -76.48, 13, 0});
    FramePlan plan = map.plan(true);
    total_ms.push_back(ms_since(t0));
    benchmark::DoNotOptimize(plan);
  }
  state.counters["load_ms"] = percentile(load_ms, 0.5);
  state.counters["complete_ms"] = percentile(total_ms, 0.5);
}
BENCHMARK(BM_StyleLoadToCompleteFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The renderer's share of one state poll with 200 AIS targets under way: the "ais" source takes
// the new GeoJSON (each ship and its course vector moved a little), and the next frame plans
// with it, over the chart at 1280x800, against a frame whose ships did not move (0), and with
// the update read beforehand on a worker (2).
std::string ships_geojson(int ships, int tick) {
  std::string out = R"({"type":"FeatureCollection","features":[)";
  for (int i = 0; i < ships; ++i) {
    double a = i * 2 * M_PI / ships + tick * 0.002, r = 0.01 + 0.03 * (i % 10) / 10.0;
    double lat = 38.975 + r * std::sin(a), lon = -76.47 + 1.3 * r * std::cos(a), deg = std::fmod(360 + 90 - a * 180 / M_PI, 360);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  R"(%s{"type":"Feature","geometry":{"type":"Point","coordinates":[%.6f,%.6f]},"properties":{"part":"ship","mmsi":%d,"name":"","still":false,"deg":%.1f,"alarm":"","lost":false,"beacon":"","aton":"","virtual":false}},)"
                  R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[%.6f,%.6f],[%.6f,%.6f]]},"properties":{"part":"vector","alarm":""}})",
                  i ? "," : "", lon, lat, 366000000 + i, deg, lon, lat, lon + 0.004 * std::sin(deg * M_PI / 180),
                  lat + 0.003 * std::cos(deg * M_PI / 180));
    out += buf;
  }
  return out + "]}";
}

void BM_AisPoll(benchmark::State& state) {
  ensure_app();
  MapRenderer map(item_cache());
  if (!load_chart(state, map)) return;
  QImage ship(40, 40, QImage::Format_ARGB32_Premultiplied);
  ship.fill(Qt::green);
  map.add_image("ais-ship", ship, 2);
  const bool moving = state.range(0) != 0;
  auto source = [&](int tick) { return nlohmann::json{{"type", "geojson"}, {"data", ships_geojson(200, tick)}}; };
  (void)map.add_source("ais", source(0));
  (void)map.add_layer(nlohmann::json::parse(R"({"id":"ais-vector-line","type":"line","source":"ais","filter":["==",["get","part"],"vector"],
      "paint":{"line-color":"#138a3d","line-width":2,"line-dasharray":[3,2]}})"));
  (void)map.add_layer(nlohmann::json::parse(R"({"id":"ais-ship-symbol","type":"symbol","source":"ais","filter":["==",["get","part"],"ship"],
      "layout":{"icon-image":"ais-ship","icon-size":0.5,"icon-rotate":["get","deg"],"icon-rotation-alignment":"map",
      "icon-allow-overlap":true,"icon-ignore-placement":true}})"));
  map.set_camera({38.975, -76.47, 13, 0});
  map.plan(true);
  std::vector<double> ms, update_ms;
  int tick = 0;
  std::vector<nlohmann::json> texts;
  for (int i = 0; i < 64; ++i) texts.push_back(source(i));
  // 2: the update read on a worker first, as the QML item does with long data; what is timed
  // is the drawing thread's share, putting it in.
  const bool prepared = state.range(0) == 2;
  for (auto _ : state) {
    std::shared_ptr<MapRenderer::PreparedSource> ready;
    if (prepared) {
      state.PauseTiming();
      ready = *MapRenderer::prepare_source("ais", texts[size_t(++tick % 64)]);
      state.ResumeTiming();
    }
    auto t0 = Clock::now();
    if (prepared) (void)map.add_source(std::move(*ready));
    else if (moving) (void)map.add_source("ais", texts[size_t(++tick % 64)]);
    update_ms.push_back(ms_since(t0));
    FramePlan plan = map.plan(false);
    ms.push_back(ms_since(t0));
    benchmark::DoNotOptimize(plan);
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["update_ms"] = percentile(update_ms, 0.5);
}
BENCHMARK(BM_AisPoll)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(60);

// The workers' share of the same poll: the frame after the ships moved, waited for until
// every picture is painted. new_band_mb is how much picture a poll paints afresh (bands
// taken over from an earlier picture share its pixels and do not count): what a chart
// repainted because ships moved would show as.
void BM_AisPollPainted(benchmark::State& state) {
  ensure_app();
  MapRenderer map(item_cache());
  if (!load_chart(state, map)) return;
  QImage ship(40, 40, QImage::Format_ARGB32_Premultiplied);
  ship.fill(Qt::green);
  map.add_image("ais-ship", ship, 2);
  auto source = [&](int tick) { return nlohmann::json{{"type", "geojson"}, {"data", ships_geojson(200, tick)}}; };
  (void)map.add_source("ais", source(0));
  (void)map.add_layer(nlohmann::json::parse(R"({"id":"ais-vector-line","type":"line","source":"ais","filter":["==",["get","part"],"vector"],
      "paint":{"line-color":"#138a3d","line-width":2,"line-dasharray":[3,2]}})"));
  (void)map.add_layer(nlohmann::json::parse(R"({"id":"ais-ship-symbol","type":"symbol","source":"ais","filter":["==",["get","part"],"ship"],
      "layout":{"icon-image":"ais-ship","icon-size":0.5,"icon-rotate":["get","deg"],"icon-rotation-alignment":"map",
      "icon-allow-overlap":true,"icon-ignore-placement":true}})"));
  map.set_camera({38.975, -76.47, 13, 0});
  auto bands_of = [](const FramePlan& plan) {
    std::map<qint64, size_t> out;
    for (const auto& ft : plan.tiles)
      for (const auto& band : ft.picture->bands)
        if (!band.isNull()) out[band.cacheKey()] = size_t(band.sizeInBytes());
    return out;
  };
  auto shown = bands_of(map.plan(true));
  std::vector<double> ms, fresh_mb;
  std::vector<nlohmann::json> texts;
  for (int i = 0; i < 64; ++i) texts.push_back(source(i));
  int tick = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    (void)map.add_source("ais", texts[size_t(++tick % 64)]);
    FramePlan plan = map.plan(true);
    ms.push_back(ms_since(t0));
    auto now = bands_of(plan);
    size_t fresh = 0;
    for (const auto& [key, bytes] : now) fresh += shown.count(key) ? 0 : bytes;
    fresh_mb.push_back(double(fresh) / (1 << 20));
    shown = std::move(now);
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["new_band_mb"] = percentile(fresh_mb, 0.5);
}
BENCHMARK(BM_AisPollPainted)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
