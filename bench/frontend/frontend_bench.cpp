// One state poll of the bridge (parse, compare, convert, GeoJSON) over a busy document: the
// runtime's own document with two hundred ships under way added, as a crowded harbour gives.
// The runtime before Qt: Qt's "emit" keyword would clash with the runtime's headers.
#include "runtime/runtime.h"

#include <cmath>

#include "base/base.h"
#include "marine/marine.h"
#include "vessel/vessel.h"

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

// The runtime's own document with the load of a crowded harbour, written by the runtime's
// own writer: 200 AIS targets heard through the vessel store, a
// 500-point anchor trail, 100 markers and a 100-point route. Each tick moves the boat and
// every target a little, as the next poll at sea sees them.
std::string realDocument(int ships, int tick) {
  namespace rt = navorin::runtime;
  namespace marine = navorin::marine;
  namespace vessel = navorin::vessel;
  auto clock = std::make_shared<rt::ManualClock>(1'797'600'000.0);
  auto shared = std::make_shared<rt::SharedState>(clock);
  auto& s = shared->state;
  std::string route = "[";
  for (int i = 0; i < 100; ++i) {
    if (i) route += ',';
    route += "[" + navorin::format_double(38.5 + i * 0.01) + "," + navorin::format_double(-76.4 + std::sin(i) * 0.05) + "]";
  }
  s.settings.view.values["nav.route"] = route + "]";
  s.settings.view.values["anchor.watch"] = R"({"lat":38.97,"lon":-76.48,"since":1797590000})";
  for (int i = 0; i < 100; ++i)
    s.markers.push_back(rt::MarkerView{38.9 + i * 0.001, -76.4 - i * 0.001, 1797500000.0 + i, "marker",
                                       "Marker " + std::to_string(i), true});
  for (int i = 0; i < 500; ++i) s.anchor_watch.trail.emplace_back(38.97 + i * 1e-6, -76.48 + i * 1e-6);
  s.anchor_watch.anchor = navorin::Anchor{38.97, -76.48, 1797590000};
  s.anchor_watch.last_trail = clock->mono_now();
  const auto now = clock->mono_now();
  const double moved = tick * 2e-5;
  for (int i = 0; i < ships; ++i) {
    marine::AisMessage m;
    m.message_type = 1;
    m.mmsi = 366000000 + static_cast<std::uint32_t>(i);
    marine::AisMotion motion;
    motion.position = marine::AisPosition{38.8 + (i % 20) * 0.01 + moved, -76.5 + (i / 20) * 0.01 + moved};
    motion.sog_knots = 8.5;
    motion.cog_deg = 123.4;
    motion.heading_deg = 121;
    motion.nav_status = 0;
    m.motion = motion;
    if (auto d = vessel::map_ais_message(m, false, 1, 1, "c1", 0)) vessel::apply_path_values(s.vessel, *d, now);
    marine::AisMessage st;
    st.message_type = 5;
    st.mmsi = m.mmsi;
    marine::AisStaticData data;
    data.name = "VESSEL " + std::to_string(i);
    data.call_sign = "WDA" + std::to_string(1000 + i);
    data.destination = "BALTIMORE";
    data.ship_type = 70;
    data.dimensions = marine::AisDimensions{100, 20, 10, 10};
    st.static_data = data;
    if (auto d = vessel::map_ais_message(st, false, 1, 1, "c1", 0)) vessel::apply_path_values(s.vessel, *d, now);
  }
  return rt::write_state_document(*shared);
}

// The runtime's document with 200 moving targets, as the poll sees it at sea: every poll a
// new position for the boat and for every target.
void BM_PollRealMovingShips(benchmark::State& st) {
  auto core = std::make_unique<ScriptedCore>();
  ScriptedCore* raw = core.get();
  CoreBridge bridge(std::move(core));
  const int ships = static_cast<int>(st.range(0));
  std::string docs[2] = {realDocument(ships, 0), realDocument(ships, 1)};
  std::size_t i = 0;
  for (auto _ : st) {
    raw->state = docs[i++ & 1];
    bridge.poll();
  }
  st.counters["doc_bytes"] = static_cast<double>(docs[0].size());
}
BENCHMARK(BM_PollRealMovingShips)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same document with nothing changed but a member the bridge does not read (as between
// two polls in harbour): finding what changed is all the work.
void BM_PollRealNothingChanged(benchmark::State& st) {
  auto core = std::make_unique<ScriptedCore>();
  ScriptedCore* raw = core.get();
  CoreBridge bridge(std::move(core));
  const std::string text = realDocument(static_cast<int>(st.range(0)), 0);
  const std::string key = "\"clock_offset_s\":";
  const auto at = text.find(key);
  std::string a = text, b = text;
  if (at != std::string::npos) b.insert(at + key.size(), "1");  // 0.0 becomes 10.0
  raw->state = a;
  bridge.poll();
  std::size_t i = 0;
  for (auto _ : st) {
    raw->state = (i++ & 1) ? a : b;
    bridge.poll();
  }
  st.counters["doc_bytes"] = static_cast<double>(a.size());
}
BENCHMARK(BM_PollRealNothingChanged)->Arg(200)->Unit(benchmark::kMicrosecond);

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
