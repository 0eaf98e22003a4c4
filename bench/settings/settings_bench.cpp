// Cost of one settings write (with the view refresh the core does after it) and of opening
// an existing settings database.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "settings/settings.h"

namespace {

using namespace navorin::settings;

struct TempDir {
  TempDir() {
    // mkdtemp replaces the six X characters in place and returns the same buffer, so the pattern
    // has to be a writable string. The path is then copied into the member before the pattern goes
    // out of scope.
    std::string pattern = (std::filesystem::temp_directory_path() / "navorin-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  // Locals are destroyed in reverse order, so a store or settings state declared after the TempDir
  // is gone before its folder is deleted. Keep the TempDir first in each benchmark.
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

void BM_StoreSet(benchmark::State& state) {
  TempDir dir;
  auto store = Store::open(dir.path + "/settings.db");
  std::int64_t n = 0;
  for (auto _ : state) {
    // The value cycles through 31 to 1030 (n = 999 writes 1030, n = 1000 writes 31 again), so no
    // write repeats the value before it.
    auto r = store->set("anchor.radius", Json(static_cast<std::int64_t>(31 + n++ % 1000)));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StoreSet);

// settings_set as the command loop runs it: the write, then all 49 values and the boat name.
void BM_SetSetting(benchmark::State& state) {
  TempDir dir;
  std::mutex lock;
  SettingsState settings;
  navorin::connections::SignalkTokens tokens;
  open_settings(lock, settings, tokens, dir.path + "/settings.db");
  std::int64_t n = 0;
  for (auto _ : state) set_setting(lock, settings, "anchor.radius", Json(static_cast<std::int64_t>(31 + n++ % 1000)));
}
BENCHMARK(BM_SetSetting);

void BM_RefreshView(benchmark::State& state) {
  TempDir dir;
  SettingsState settings;
  navorin::connections::SignalkTokens tokens;
  open_settings_locked(settings, tokens, dir.path + "/settings.db");
  for (auto _ : state) refresh_settings_view(settings, {});
}
BENCHMARK(BM_RefreshView);

void BM_OpenExisting(benchmark::State& state) {
  TempDir dir;
  // The inner scope destroys the filling store before the timed opens begin. Each boolean setting
  // is written as the opposite of its default, so the file holds values that differ from the
  // defaults.
  std::string path = dir.path + "/settings.db";
  {
    auto store = Store::open(path);
    for (const auto& def : registry())
      if (def.kind == SettingKind::boolean) (void)store->set(def.key, Json(!def.default_bool));
  }
  for (auto _ : state) {
    // The store lives for one iteration only, so the time covers destroying it as well as opening
    // it.
    auto store = Store::open(path);
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_OpenExisting);

void BM_SchemaJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(schema_json());
}
BENCHMARK(BM_SchemaJson);

}  // namespace

BENCHMARK_MAIN();
