// The state document as the front end polls it ten times a second, with a realistic load:
// 200 AIS targets, a 500-point anchor trail, 100 markers and a 100-point route. Reports the
// time per call and the heap allocations per call.
#include <benchmark/benchmark.h>

// The counting operator new below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "marine/marine.h"
#include "runtime/runtime.h"
#include "vessel/vessel.h"

static std::atomic<std::uint64_t> g_allocations{0};

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace navorin::runtime;

namespace {

// Target i's position report, `tick` steps along its way, through the vessel store.
void move_ship(CoreState& s, std::size_t i, int tick, navorin::vessel::MonoTime now) {
  navorin::marine::AisMessage m;
  m.message_type = 1;
  m.mmsi = 366000000 + static_cast<std::uint32_t>(i);
  navorin::marine::AisMotion motion;
  motion.position = navorin::marine::AisPosition{38.8 + static_cast<double>(i % 20) * 0.01 + tick * 1e-5,
                                                 -76.5 + static_cast<double>(i / 20) * 0.01 + tick * 1e-5};
  motion.sog_knots = 8.5;
  motion.cog_deg = 123.4;
  motion.heading_deg = 121;
  motion.nav_status = 0;
  m.motion = motion;
  if (auto d = navorin::vessel::map_ais_message(m, false, 1, 1, "c1", 0)) navorin::vessel::apply_path_values(s.vessel, *d, now);
}

std::shared_ptr<SharedState> loaded_state(std::size_t ships) {
  auto clock = std::make_shared<ManualClock>(1'797'600'000.0);
  auto shared = std::make_shared<SharedState>(clock);
  auto& s = shared->state;
  // A 100-point route across the Chesapeake.
  std::string route = "[";
  for (int i = 0; i < 100; ++i) {
    if (i) route += ',';
    route += "[" + navorin::format_double(38.5 + i * 0.01) + "," + navorin::format_double(-76.4 + std::sin(i) * 0.05) + "]";
  }
  route += "]";
  s.settings.view.values["nav.route"] = route;
  s.settings.view.values["anchor.watch"] = R"({"lat":38.97,"lon":-76.48,"since":1797590000})";
  for (int i = 0; i < 100; ++i)
    s.markers.push_back(MarkerView{38.9 + i * 0.001, -76.4 - i * 0.001, 1797500000.0 + i, "marker", "Marker " + std::to_string(i), true});
  for (int i = 0; i < 500; ++i) s.anchor_watch.trail.emplace_back(38.97 + i * 1e-6, -76.48 + i * 1e-6);
  s.anchor_watch.anchor = navorin::Anchor{38.97, -76.48, 1797590000};
  s.anchor_watch.last_trail = clock->mono_now();
  // The own boat under way, and AIS targets around it, through the vessel store as the
  // connections deliver them.
  auto now = clock->mono_now();
  for (std::size_t i = 0; i < ships; ++i) {
    move_ship(s, i, 0, now);
    const std::uint32_t mmsi = 366000000 + static_cast<std::uint32_t>(i);
    navorin::marine::AisMessage st;
    st.message_type = 5;
    st.mmsi = mmsi;
    navorin::marine::AisStaticData data;
    data.name = "VESSEL " + std::to_string(i);
    data.call_sign = "WDA" + std::to_string(1000 + i);
    data.destination = "BALTIMORE";
    data.ship_type = 70;
    data.dimensions = navorin::marine::AisDimensions{100, 20, 10, 10};
    st.static_data = data;
    if (auto d = navorin::vessel::map_ais_message(st, false, 1, 1, "c1", 0))
      navorin::vessel::apply_path_values(s.vessel, *d, now);
  }
  return shared;
}

void BM_StateDocument(benchmark::State& st) {
  auto shared = loaded_state(static_cast<std::size_t>(st.range(0)));
  std::size_t bytes = 0;
  std::uint64_t allocs = 0, calls = 0;
  for (auto _ : st) {
    auto before = g_allocations.load(std::memory_order_relaxed);
    auto text = write_state_document(*shared);
    allocs += g_allocations.load(std::memory_order_relaxed) - before;
    ++calls;
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
  st.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / static_cast<double>(calls) : 0;
}
BENCHMARK(BM_StateDocument)->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same with every target sending a new position before each document (outside the
// timing), the worst a busy harbour gives: no target's text can be kept from the last one.
void BM_StateDocumentAllMoving(benchmark::State& st) {
  const auto ships = static_cast<std::size_t>(st.range(0));
  auto shared = loaded_state(ships);
  auto& s = shared->state;
  std::uint64_t allocs = 0, calls = 0;
  int tick = 0;
  for (auto _ : st) {
    st.PauseTiming();
    ++tick;
    auto now = s.clock->mono_now();
    for (std::size_t i = 0; i < ships; ++i) {
      move_ship(s, i, tick, now);
    }
    st.ResumeTiming();
    auto before = g_allocations.load(std::memory_order_relaxed);
    auto text = write_state_document(*shared);
    allocs += g_allocations.load(std::memory_order_relaxed) - before;
    ++calls;
    benchmark::DoNotOptimize(text);
  }
  st.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / static_cast<double>(calls) : 0;
}
BENCHMARK(BM_StateDocumentAllMoving)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
