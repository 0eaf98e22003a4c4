// Import of a large GPX file (100,000 track points: read, parsed, previewed), of files of
// bare track points up to the 64 MiB limit (peak memory; run each alone with
// --benchmark_filter, as the peak is the process's), a tag with tens of thousands of
// attributes, and the state document with a 1,000-point route being followed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "marine/marine.h"
#include "routes/routes.h"
#include "runtime/runtime.h"
#include "vessel/vessel.h"

using namespace navorin;

namespace {

std::string big_gpx(std::size_t points) {
  routes::GpxDocument d;
  d.name = "Long passage";
  routes::GpxTrack t;
  t.name = "Log";
  t.segments.emplace_back();
  for (std::size_t i = 0; i < points; ++i)
    t.segments[0].push_back(routes::GpxPoint{38.5 + static_cast<double>(i) * 1e-5, -76.4 + std::sin(static_cast<double>(i) * 1e-3) * 0.05,
                                             1700000000.0 + static_cast<double>(i), {}, {}, {}, {}});
  d.tracks.push_back(std::move(t));
  return routes::write_gpx(d);
}

// The peak resident size of the whole process so far, which Linux gives in kilobytes. It does not
// fall when memory is freed, so a difference of two readings shows only growth beyond the earlier
// peak.
long max_rss_kb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_ImportGpx(benchmark::State& st) {
  auto text = big_gpx(static_cast<std::size_t>(st.range(0)));
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // string literal.
  char tmpl[] = "/tmp/navorin-bench-XXXXXX";
  std::filesystem::path dir = ::mkdtemp(tmpl);
  auto file = dir / "big.gpx";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the import reads it.
  std::ofstream(file) << text;
  std::mutex mutex;
  std::optional<std::string> saved_dir, error, suggested, json;
  std::vector<views::MarkerView> markers;
  std::vector<views::SavedRouteView> saved;
  std::optional<routes::GpxDocument> doc;
  routes::RoutesHost h;
  h.mutex = &mutex, h.saved_dir = &saved_dir, h.markers = &markers, h.saved_routes = &saved;
  h.saved_error = &error, h.suggested_name = &suggested, h.import_document = &doc;
  h.set_import_json = [&](std::optional<std::string> j) { json = std::move(j); };
  long before = max_rss_kb();
  for (auto _ : st) {
    routes::handle_import_read(h, file.string());
    benchmark::DoNotOptimize(json);
  }
  st.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  st.counters["peak_rss_growth_MB"] = static_cast<double>(max_rss_kb() - before) / 1024;
  st.counters["points_per_s"] = benchmark::Counter(static_cast<double>(st.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImportGpx)->Arg(100000)->Unit(benchmark::kMillisecond);

// Bare points, 24 bytes each: 2,796,201 of them fill the 64 MiB limit.
void BM_ImportDenseGpx(benchmark::State& st) {
  std::string text = "<gpx><trk><trkseg>";
  // With 39 bytes of tags around them, 2,796,201 points make 67,108,863 bytes, one short of 64
  // MiB; one point more would pass the limit.
  for (std::int64_t i = 0; i < st.range(0); ++i) text += "<trkpt lat=\"1\" lon=\"2\"/>";
  text += "</trkseg></trk></gpx>";
  char tmpl[] = "/tmp/navorin-bench-XXXXXX";
  std::filesystem::path dir = ::mkdtemp(tmpl);
  auto file = dir / "dense.gpx";
  std::ofstream(file) << text;
  // Swapping with an empty string gives the buffer back, which clear() need not do, so the
  // benchmark's own copy is not held during the import.
  std::string().swap(text);
  std::mutex mutex;
  std::optional<std::string> saved_dir, error, suggested, json;
  std::vector<views::MarkerView> markers;
  std::vector<views::SavedRouteView> saved;
  std::optional<routes::GpxDocument> doc;
  routes::RoutesHost h;
  h.mutex = &mutex, h.saved_dir = &saved_dir, h.markers = &markers, h.saved_routes = &saved;
  h.saved_error = &error, h.suggested_name = &suggested, h.import_document = &doc;
  h.set_import_json = [&](std::optional<std::string> j) { json = std::move(j); };
  long before = max_rss_kb();
  for (auto _ : st) {
    routes::handle_import_read(h, file.string());
    benchmark::DoNotOptimize(json);
  }
  st.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  st.counters["peak_rss_growth_MB"] = static_cast<double>(max_rss_kb() - before) / 1024;
  st.counters["refused"] = json && json->find("\"error\":null") == std::string::npos ? 1 : 0;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImportDenseGpx)->Arg(1000000)->Arg(2796201)->Iterations(1)->Unit(benchmark::kMillisecond);

// One waypoint with n attributes besides its position, half of them repeated names.
void BM_ManyAttributes(benchmark::State& st) {
  std::string text = "<gpx><wpt";
  // The names wrap after n/2 + 1: with 5,000 attributes they run from name0 to name2500, and the
  // other 2,499 repeat. Adding 1 keeps the divisor above zero when n is 1.
  for (std::int64_t i = 0; i < st.range(0); ++i) text += " name" + std::to_string(i % (st.range(0) / 2 + 1)) + "=\"x\"";
  text += " lat=\"1\" lon=\"2\"/></gpx>";
  for (auto _ : st) {
    auto r = routes::parse_gpx(text);
    benchmark::DoNotOptimize(r);
  }
  st.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ManyAttributes)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// XORs the characters between $ and * and appends two hex digits, as NMEA 0183 asks: AB gives 41
// xor 42 = 03, so $AB*03. The cast keeps a negative char from setting bits above the low eight.
std::string with_checksum(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "*%02X", x);
  return "$" + body + buf;
}

void BM_StateJsonFollowing(benchmark::State& st) {
  auto clock = std::make_shared<runtime::ManualClock>(1'797'600'000.0);
  auto shared = std::make_shared<runtime::SharedState>(clock);
  auto& s = shared->state;
  std::vector<views::LatLon> pts;
  // 1,000 points climb from 38.5 to 39.499 degrees. The sentence below gives 3845.000,N, which is
  // 38 degrees 45 minutes or 38.75, the latitude of point 250.
  for (int i = 0; i < st.range(0); ++i) pts.push_back({38.5 + i * 0.001, -76.4 + std::sin(i * 0.1) * 0.01});
  s.settings.view.values["nav.route"] = routes::route_text(pts);
  s.settings.view.values["nav.route_following"] = true;
  // The boat under way near the middle of the route, through the vessel store.
  auto p = marine::parse_sentence(with_checksum("GPRMC,120000,A,3845.000,N,07624.000,W,6.5,10.0,191226,,"));
  if (p)
    if (auto d = vessel::map_sentence(*p, 1, 1, "c1", 0)) vessel::apply_path_values(s.vessel, *d, clock->mono_now());
  std::size_t bytes = 0;
  for (auto _ : st) {
    auto text = runtime::write_state_document(*shared);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
  // Index 0 is a real point, so -1 marks that no next point was chosen.
  st.counters["next"] = s.route_progress.chosen ? static_cast<double>(s.route_progress.index) : -1;
}
BENCHMARK(BM_StateJsonFollowing)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
