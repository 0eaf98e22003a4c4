// The command round trip (text -> decode -> queue -> handled on the core thread), the
// state document of a fresh core, and the poll's side of the state writer.
#include <benchmark/benchmark.h>

#include <atomic>

#include "runtime/runtime.h"

using namespace navorin::runtime;

static std::atomic<std::uint64_t> handled{0};
static void count_dispatch(Loop&, Command) { handled.fetch_add(1, std::memory_order_release); }

static void BM_CommandRoundTrip(benchmark::State& st) {
  auto started = start(StartOptions{system_clock(), count_dispatch});
  auto& core = *started.core;
  const std::string text = R"({"cmd":"route_add","lat":38.9784,"lon":-76.4922})";
  for (auto _ : st) {
    auto before = handled.load(std::memory_order_acquire);
    if (core.command(text)) st.SkipWithError("refused");
    while (handled.load(std::memory_order_acquire) == before) {
    }
  }
}
BENCHMARK(BM_CommandRoundTrip)->UseRealTime();

static void BM_EmptyStateJson(benchmark::State& st) {
  auto started = start();
  for (auto _ : st) benchmark::DoNotOptimize(started.core->state_json());
}
BENCHMARK(BM_EmptyStateJson);

// What the poll's thread spends on the document now: taking the finished text and asking for
// the next (the writing itself is timed apart, on the writer's thread).
static void BM_PollSideOfTheWriter(benchmark::State& st) {
  auto started = start();
  auto& core = *started.core;
  std::string text;
  core.request_state();
  for (auto _ : st) {
    st.PauseTiming();
    core.wait_state(std::chrono::seconds(5));
    st.ResumeTiming();
    benchmark::DoNotOptimize(core.take_state(text));
    core.request_state();
  }
}
BENCHMARK(BM_PollSideOfTheWriter);

BENCHMARK_MAIN();
