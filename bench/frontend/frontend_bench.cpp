// One state poll of the bridge (parse, compare, convert, GeoJSON) over a busy document: the
// runtime's own document with two hundred ships under way added, as a crowded harbour gives.
// The runtime before Qt: Qt's "emit" keyword would clash with the runtime's headers.
#include "runtime/runtime.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "core_bridge.h"
#include "json_variant.h"
#include "scripted_core.h"
#include "vessel_geojson.h"

using navorin::app::Json;

namespace {

std::string busyDocument(int ships, int tick) {
  auto started = navorin::runtime::start();
  Json doc = Json::parse(started.core->state_json());
  Json list = Json::array();
  for (int i = 0; i < ships; ++i) {
    double lat = 47.5 + i * 0.001 + tick * 1e-6, lon = -122.4 + i * 0.0007;
    list.push_back({{"mmsi", 366000000 + i}, {"name", "VESSEL " + std::to_string(i)},
                    {"position", {{"lat", lat}, {"lon", lon}}}, {"heading_deg", (i * 7) % 360},
                    {"cog_deg", (i * 7 + 3) % 360}, {"sog_knots", 6.5}, {"still", i % 5 == 0}, {"lost", false},
                    {"alarm", i % 40 == 0 ? "cpa" : ""}, {"alarm_in_s", i % 40 == 0 ? Json(300) : Json()},
                    {"beacon", ""}, {"aton", i % 50 == 0 ? Json(14) : Json()}, {"virtual_aid", i % 100 == 0},
                    {"vector_end", {{"lat", lat + 0.002}, {"lon", lon + 0.001}}},
                    {"ghost", i % 40 == 0 ? Json{{"lat", lat + 0.01}, {"lon", lon}} : Json()}});
  }
  doc["ships"] = list;
  doc["vessel"]["position"] = {{"value", {{"lat", 47.6 + tick * 1e-6}, {"lon", -122.4}}}, {"stale", false}};
  return doc.dump();
}

// Each poll sees moved ships, as at sea: every ships text and both GeoJSON texts change.
void BM_PollMovingShips(benchmark::State& st) {
  auto core = std::make_unique<ScriptedCore>();
  ScriptedCore* raw = core.get();
  CoreBridge bridge(std::move(core));
  std::string docs[2] = {busyDocument(static_cast<int>(st.range(0)), 0), busyDocument(static_cast<int>(st.range(0)), 1)};
  std::size_t i = 0;
  for (auto _ : st) {
    raw->state = docs[i++ & 1];
    bridge.poll();
  }
  st.counters["doc_bytes"] = static_cast<double>(docs[0].size());
}
BENCHMARK(BM_PollMovingShips)->Arg(200)->Unit(benchmark::kMicrosecond);

// Documents that differ only in a member the bridge does not read: a full parse and compare
// of every group, with nothing to convert or signal.
void BM_PollParseCompare(benchmark::State& st) {
  auto core = std::make_unique<ScriptedCore>();
  ScriptedCore* raw = core.get();
  CoreBridge bridge(std::move(core));
  Json doc = Json::parse(busyDocument(static_cast<int>(st.range(0)), 0));
  doc["clock_offset_s"] = 0;
  std::string a = doc.dump();
  doc["clock_offset_s"] = 1;
  std::string b = doc.dump();
  raw->state = a;
  bridge.poll();
  std::size_t i = 0;
  for (auto _ : st) {
    raw->state = (i++ & 1) ? a : b;
    bridge.poll();
  }
}
BENCHMARK(BM_PollParseCompare)->Arg(200)->Unit(benchmark::kMicrosecond);

// The very same text again: the poll's shortcut.
void BM_PollUnchanged(benchmark::State& st) {
  auto core = std::make_unique<ScriptedCore>();
  ScriptedCore* raw = core.get();
  CoreBridge bridge(std::move(core));
  raw->state = busyDocument(static_cast<int>(st.range(0)), 0);
  bridge.poll();
  for (auto _ : st) bridge.poll();
}
BENCHMARK(BM_PollUnchanged)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
