// Decoding cost of the command texts that the front end sends most: a route point, and a
// settings value holding a 100-element list (a stored route).
#include <benchmark/benchmark.h>

#include <string>

#include "commands/commands.h"

namespace {

void decode(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto r = navorin::Command::deserialize(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_RouteAddObject(benchmark::State& state) {
  decode(state, R"({"cmd":"route_add","lat":59.91234567,"lon":10.74567891})");
}
BENCHMARK(BM_RouteAddObject);

void BM_RouteAddArray(benchmark::State& state) { decode(state, R"(["route_add",59.91234567,10.74567891])"); }
BENCHMARK(BM_RouteAddArray);

std::string settings_set_100() {
  std::string text = R"({"cmd":"settings_set","key":"nav.route","value":[)";
  for (int k = 0; k < 100; ++k) {
    if (k) text += ',';
    text += R"({"lat":)" + std::to_string(59.5 + k * 0.001) + R"(,"lon":)" + std::to_string(10.25 + k * 0.002) +
            R"(,"name":"WP )" + std::to_string(k) + R"("})";
  }
  return text + "]}";
}

void BM_SettingsSet100(benchmark::State& state) { decode(state, settings_set_100()); }
BENCHMARK(BM_SettingsSet100);

void BM_RefusedUnknownTag(benchmark::State& state) { decode(state, R"({"cmd":"route","lat":1})"); }
BENCHMARK(BM_RefusedUnknownTag);

}  // namespace

BENCHMARK_MAIN();
