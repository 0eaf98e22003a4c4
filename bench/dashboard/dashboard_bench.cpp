// A dashboard of 30 number tiles whose values all change at every state poll, in the main
// window at 1280x800 over a scripted core: the time of one poll with the dashboard shown, and
// the time of a poll and the frame drawn after it (median, mean and the worst as counters).
// Run it with QT_QPA_PLATFORM=offscreen (software drawing) to see the frame on a plotter
// without a GPU.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "scripted_core.h"
#include "window_properties.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

const char* const kPaths[] = {"environment.depth.belowTransducer", "navigation.speedOverGround",
                              "navigation.speedThroughWater", "environment.wind.speedApparent",
                              "environment.wind.speedTrue", "environment.water.temperature"};
const char* const kKinds[] = {"depth", "speed", "speed", "speed", "speed", "temperature"};

// 30 tiles, 3 x 2 cells each, in rows of ten.
std::string dashboards() {
  std::string tiles;
  for (int i = 0; i < 30; ++i) {
    if (i) tiles += ',';
    tiles += "{\"id\":\"t" + std::to_string(i + 1) + "\",\"type\":\"number\",\"x\":" + std::to_string((i % 10) * 3) +
             ",\"y\":" + std::to_string((i / 10) * 2) + ",\"w\":3,\"h\":2,\"path\":\"" + kPaths[i % 6] + "." +
             std::to_string(i) + "\"}";
  }
  return "[{\"id\":\"d1\",\"name\":\"Busy\",\"layouts\":[{\"cols\":30,\"rows\":6,\"tiles\":[" + tiles + "]}]}]";
}

std::string state(int tick) {
  std::string values;
  for (int i = 0; i < 30; ++i) {
    if (i) values += ',';
    double v = 1.0 + (i % 7) + (tick % 100) * 0.013;
    if (i % 6 == 5) v += 273.15;
    values += std::string("{\"path\":\"") + kPaths[i % 6] + "." + std::to_string(i) + "\",\"name\":\"Value " +
              std::to_string(i) + "\",\"kind\":\"" + kKinds[i % 6] + "\",\"value\":" + std::to_string(v) +
              ",\"stale\":false}";
  }
  return "{\"settings\":{\"ready\":true,\"values\":{\"app.notice_accepted\":true,"
         "\"connections.boat_wifi_asked\":true,\"dashboards.list\":" + dashboards() +
         "}},\"boat_values\":[" + values + "]}";
}

struct Window {
  ScriptedCore* raw = nullptr;
  std::unique_ptr<CoreBridge> bridge;
  std::unique_ptr<ChartStyles> styles;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  Window() {
    auto core = std::make_unique<ScriptedCore>();
    raw = core.get();
    raw->state = state(0);
    bridge = std::make_unique<CoreBridge>(std::move(core));
    styles = std::make_unique<ChartStyles>("data", "charts");
    QCommandLineParser parser;
    parser.addOptions(navorinOptions());
    parser.parse({"navorin", "--size", "1280x800"});
    WindowStart start;
    start.chartStyles = styles.get();
    start.core = bridge.get();
    start.startPage = "dashboard";
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath("qrc:/qt/qml");
    engine->setInitialProperties(windowProperties(parser, start));
    engine->load(QUrl("qrc:/qt/qml/Navorin/Main.qml"));
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
    bridge->poll();
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      if (window) window->grabWindow();
    }
  }
};

Window& shared() {
  static Window w;
  return w;
}

void BM_PollWithDashboard(benchmark::State& st) {
  Window& w = shared();
  int tick = 1;
  for (auto _ : st) {
    st.PauseTiming();
    w.raw->state = state(tick++);
    st.ResumeTiming();
    w.bridge->poll();
  }
}
BENCHMARK(BM_PollWithDashboard)->Unit(benchmark::kMicrosecond);

void BM_PollAndFrame(benchmark::State& st) {
  Window& w = shared();
  QObject* page = w.window ? w.window->property("dashboardsItem").value<QObject*>() : nullptr;
  if (!page || page->property("tiles").toList().size() != 30) {
    st.SkipWithError("the dashboard of 30 tiles is not shown");
    return;
  }
  int tick = 1;
  std::vector<double> frames;
  for (auto _ : st) {
    st.PauseTiming();
    w.raw->state = state(tick++);
    st.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    w.bridge->poll();
    QCoreApplication::processEvents();
    w.window->grabWindow();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    st.counters["median_ms"] = frames[frames.size() / 2];
    st.counters["worst_ms"] = frames.back();
  }
}
BENCHMARK(BM_PollAndFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
