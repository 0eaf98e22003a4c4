// The front end's style work on the GUI thread: preparing a chart set's style (placeholders,
// world basemap, wind layers, atomic write), its night repaint, and one wind picture of a
// 400 × 300 forecast grid.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

#include "chart_styles.h"
#include "style/style.h"
#include "wind_picture.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// A chart set as the compiler leaves it: tile set, 40-layer style document, sprite sheets.
QString chartsFolder() {
  static const QString path = [] {
    const QString f = folder().path() + "/charts";
    QDir().mkpath(f);
    QFile tiles(f + "/chartset-1.mbtiles");
    tiles.open(QIODevice::WriteOnly);
    auto doc = navorin::chart_style({-76.6, 38.3, -76.0, 39.1}, "mbtiles://{TILES_DIR}/chartset-1.mbtiles",
                                    "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf", "file://{CHARTS_DIR}/chartset-1-sprite-day",
                                    {0, 1.8, 3.6, 5.4, 9.1, 10.9, 18.2, 36.5}, 5.0);
    QFile style(f + "/chartset-1.style.json");
    style.open(QIODevice::WriteOnly);
    style.write(QByteArray::fromStdString(navorin::chart_style_text(doc)));
    style.close();
    (void)navorin::write_sprite_sheets({}, "chartset-1", (f + "/chartset-1.mbtiles").toStdString());
    return f;
  }();
  return path;
}

void BM_PrepareChartStyle(benchmark::State& st) {
  const QString charts = chartsFolder();
  for (auto _ : st) {
    PreparedStyle p = prepareChartStyle("/opt/nav/data", charts, "chartset-1", {});
    if (p.url.isEmpty()) st.SkipWithError("no style");
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_PrepareChartStyle)->Unit(benchmark::kMillisecond);

// A new object each time, as after a palette change to a style not yet repainted.
void BM_NightRepaint(benchmark::State& st) {
  const QString charts = chartsFolder();
  const QString day = prepareChartStyle("/opt/nav/data", charts, "chartset-1", {}).url;
  for (auto _ : st) {
    ChartStyles styles("/opt/nav/data", charts);
    QString night = styles.repaint(day, "night");
    if (night == day) st.SkipWithError("no repaint");
    benchmark::DoNotOptimize(night);
  }
}
BENCHMARK(BM_NightRepaint)->Unit(benchmark::kMillisecond);

// Switching back to a palette already repainted: a look at the day file only.
void BM_NightRepaintCached(benchmark::State& st) {
  const QString charts = chartsFolder();
  const QString day = prepareChartStyle("/opt/nav/data", charts, "chartset-1", {}).url;
  ChartStyles styles("/opt/nav/data", charts);
  styles.repaint(day, "night");
  for (auto _ : st) benchmark::DoNotOptimize(styles.repaint(day, "night"));
}
BENCHMARK(BM_NightRepaintCached)->Unit(benchmark::kMicrosecond);

QByteArray windGrid(int cols, int rows) {
  QByteArray b(cols * rows * 2, Qt::Uninitialized);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // A field from calm to gale with some land (no data) in one corner.
      unsigned v = (r > rows * 3 / 4 && c > cols * 3 / 4)
                       ? 65535u
                       : unsigned(std::lround(1500 + 1400 * std::sin(c * 0.05) * std::cos(r * 0.07) + c * 5));
      b[(r * cols + c) * 2] = char(v & 0xff);
      b[(r * cols + c) * 2 + 1] = char(v >> 8);
    }
  return b;
}

void BM_WindPicture(benchmark::State& st) {
  const QByteArray grid = windGrid(400, 300);
  QVector<std::uint32_t> bands;
  for (std::uint32_t c : windDayColours()) bands << (0xc8000000u | c);
  for (auto _ : st) benchmark::DoNotOptimize(windPicture(grid, 400, 300, bands, 5));
  st.counters["pixels"] = 1200.0 * 900.0;
}
BENCHMARK(BM_WindPicture)->Unit(benchmark::kMillisecond);

// The whole call the chart view makes: picture, PNG and file.
void BM_WindColorsFile(benchmark::State& st) {
  const QByteArray grid = windGrid(400, 300);
  ChartStyles styles("/opt/nav/data", chartsFolder());
  for (auto _ : st) benchmark::DoNotOptimize(styles.windColors(grid, 400, 300, "night", 5));
}
BENCHMARK(BM_WindColorsFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The files go into a runtime folder of the run's own.
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
