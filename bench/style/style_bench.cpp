// Writing a chart set's style document and sprite sheets, as the compiler does once per set,
// and the front end's recolouring of a style.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "style/style.h"

namespace {

using namespace navorin;

const std::vector<double> kContours = {0, 2, 5, 10, 20, 30, 50, 100, 200};

nlohmann::json document() {
  // The names in braces are passed on as literal text; nothing here fills them in.
  return chart_style({-123.5, 47.0, -122.0, 48.5}, "mbtiles://{TILES_DIR}/set.mbtiles",
                     "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf", "file://{CHARTS_DIR}/set-sprite-day",
                     kContours, 5.0);
}

// A spread of marks like a harbour approach: laterals, cardinals, specials, beacons.
std::vector<MarkSymbol> marks(int n) {
  static const char* classes[] = {"BOYLAT", "BOYCAR", "BOYSPP", "BCNLAT", "BOYSAW", "BOYISD", "DAYMAR"};
  std::vector<MarkSymbol> out;
  for (int i = 0; i < n; ++i) {
    // A second colour is added unless i is a multiple of 3: i = 3 gives "4", i = 4 gives "5,1".
    // The second is two steps on in a cycle of six, so it never equals the first.
    std::string colours = std::to_string(1 + i % 6) + (i % 3 ? "," + std::to_string(1 + (i + 2) % 6) : "");
    // The result is dereferenced untested, so every combination made here must be one that
    // mark_description accepts. The cycle lengths 7, 8, 5, 6 and 3 first line up again after 840
    // marks, so a set of 40 has no two marks with the same input.
    out.push_back(*mark_description(classes[i % 7], {{"BOYSHP", std::to_string(i % 8)},
                                                     {"BCNSHP", std::to_string(i % 5)},
                                                     {"COLOUR", colours},
                                                     {"COLPAT", std::to_string(i % 3)},
                                                     {"CATCAM", std::to_string(i % 5)}}));
  }
  return out;
}

void BM_ChartStyleText(benchmark::State& state) {
  for (auto _ : state) {
    // The document is built anew in each iteration, so the figure covers building the style as
    // well as turning it into text.
    std::string text = chart_style_text(document());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ChartStyleText)->Unit(benchmark::kMicrosecond);

void BM_PaletteStyleNight(benchmark::State& state) {
  // The text is made once, before the loop, so that only the recolouring is timed.
  std::string text = chart_style_text(document());
  for (auto _ : state) {
    auto out = palette_style(text, "night");
    benchmark::DoNotOptimize(out);
  }
  // The byte count is the length of the input text, so the reported throughput is style text read
  // per second, not text produced.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PaletteStyleNight)->Unit(benchmark::kMicrosecond);

void BM_PaletteColour(benchmark::State& state) {
  std::uint32_t c = 0;
  for (auto _ : state) {
    // The step is odd and the mask keeps 24 bits, so the sequence passes through all 16,777,216
    // colours before one comes back. A result remembered for the last colour would therefore not
    // help.
    c = (c + 0x010305) & 0xffffff;
    benchmark::DoNotOptimize(palette_rgb(c, "night", false));
  }
}
BENCHMARK(BM_PaletteColour);

void BM_SpriteSheet(benchmark::State& state) {
  auto m = marks(static_cast<int>(state.range(0)));
  unsigned ratio = static_cast<unsigned>(state.range(1));
  for (auto _ : state) {
    auto sheet = paint_sprite_sheet(m, 2, ratio);
    benchmark::DoNotOptimize(sheet);
  }
}
// Each pair is the number of marks and the ratio. The runs with 0 marks give the base cost, to be
// subtracted from the 40-mark runs of the same ratio to get the cost of the marks.
BENCHMARK(BM_SpriteSheet)->Args({0, 1})->Args({0, 2})->Args({40, 1})->Args({40, 2})->Unit(benchmark::kMillisecond);

// All twelve files of a set with 40 marks, written to a temporary folder.
void BM_WriteSpriteSheets(benchmark::State& state) {
  auto m = marks(40);
  // The process id in the name keeps two runs at the same time out of each other's folder. The
  // folder isn't emptied between iterations, so later ones write where the first one's files
  // already are.
  auto dir = std::filesystem::temp_directory_path() / ("navorin-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string tiles = (dir / "set.mbtiles").string();
  for (auto _ : state) {
    auto r = write_sprite_sheets(m, "set", tiles);
    if (!r) state.SkipWithError(r.message().c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteSpriteSheets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
