// A dashboard of 30 number tiles whose values all change at every state poll, in the main
// window at 1280x800 over a scripted core: the time of one poll with the dashboard shown, and
// the time of a poll and the frame drawn after it (median, mean and the worst as counters).
// A second dashboard of 30 animated tiles (needles, graphs, compasses, wind and direction
// drawings) whose values change ten times a second: the time of every frame drawn meanwhile.
// A frame's time is the GUI thread's work for the window's own frame: since the frame before
// it, or for a frame after new values since the poll that brought them; the wait for the next
// frame's turn is not counted. (Grabbing the window would draw every frame twice and read it
// back.) Where a render thread draws the frame (OpenGL, as the program draws on a board and on
// the desktop), that thread's time from the frame's start to its swap is added: the frame's
// time is then both threads' work one after the other, as if one core did it all. The latency
// counters are the wall time from a poll to its frame on the screen. Then one collection of
// the window's script heap, and visits to the Settings and Storage pages let go between them.
// On software GL, with its Xvfb on the same cores (each frame is copied to the X server):
//   taskset -c 4-7 xvfb-run -a -s "-screen 0 1280x800x24" build/bench/dashboard/dashboard_bench
// With QT_QPA_PLATFORM=offscreen Qt Quick draws with its own software renderer on the GUI
// thread instead: a harder case than a plotter's GL.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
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

// 30 animated tiles, 5 x 4 cells each, in rows of six: needles, graphs sampled every second,
// compasses, wind and direction drawings.
std::string animated() {
  std::string tiles;
  for (int n = 0; n < 30; ++n) {
    std::string t = "{\"id\":\"a" + std::to_string(n + 1) + "\",\"x\":" + std::to_string((n % 6) * 5) +
                    ",\"y\":" + std::to_string((n / 6) * 4) + ",\"w\":5,\"h\":4,";
    // NAVORIN_BENCH_ONE_KIND=k gives every tile the kind of tile k, to weigh one kind's frames.
    const char* one = getenv("NAVORIN_BENCH_ONE_KIND");
    const int i = one ? std::clamp(atoi(one), 0, 29) : n;
    const std::string own = std::string(kPaths[i % 5]) + ".a" + std::to_string(i);
    if (i < 10) t += "\"type\":\"number\",\"shape\":\"" + std::string(i % 2 ? "dial" : "half") + "\",\"path\":\"" + own + "\"}";
    else if (i < 20) t += "\"type\":\"number\",\"shape\":\"graph\",\"every\":1,\"path\":\"" + own + "\"}";
    else if (i < 25) t += "\"type\":\"wind\",\"shape\":\"compass\"}";
    else if (i < 28) t += "\"type\":\"wind\",\"shape\":\"" + std::string(i % 2 ? "dial" : "half") + "\",\"source\":\"both\"}";
    else t += "\"type\":\"direction\",\"path\":\"navigation.headingTrue\",\"shape\":\"" + std::string(i % 2 ? "rose" : "card") + "\"}";
    tiles += (n ? "," : "") + t;
  }
  return "{\"id\":\"d2\",\"name\":\"Animated\",\"layouts\":[{\"cols\":30,\"rows\":20,\"tiles\":[" + tiles + "]}]}";
}

std::string value(const std::string& path, const char* kind, double v) {
  return "{\"path\":\"" + path + "\",\"name\":\"" + path + "\",\"kind\":\"" + kind + "\",\"value\":" +
         std::to_string(v) + ",\"stale\":false}";
}

// The animated dashboard's values at a tenth of a second: a slow swing, so every needle and
// card keeps turning.
std::string animatedState(int tick) {
  const double s = std::sin(tick * 0.05), c = std::cos(tick * 0.031);
  std::string values = value("navigation.headingTrue", "bearing", 3.1 + 3.0 * s) + "," +
                       value("navigation.courseOverGroundTrue", "bearing", 3.2 + 2.9 * c) + "," +
                       value("environment.wind.angleApparent", "angle", 1.2 * s) + "," +
                       value("environment.wind.speedApparent", "speed", 7 + 3 * c) + "," +
                       value("environment.wind.angleTrueWater", "angle", 1.5 * c) + "," +
                       value("environment.wind.speedTrue", "speed", 6 + 2 * s);
  for (int i = 0; i < 20; ++i)
    values += "," + value(std::string(kPaths[i % 5]) + ".a" + std::to_string(i), kKinds[i % 5],
                          (i % 5 == 0 ? 12.0 : 3.5) * (1.2 + std::sin(tick * 0.07 + i)));
  return "{\"settings\":{\"ready\":true,\"values\":{\"app.notice_accepted\":true,"
         "\"connections.boat_wifi_asked\":true,\"dashboards.shown\":\"d2\",\"dashboards.list\":[" + animated() +
         "]}},\"boat_values\":[" + values + "]}";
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

using Clock = std::chrono::steady_clock;

// The window's frames as they are swapped, with the time the GUI thread (which draws them on
// the software path) had worked by then: the work of a frame is that thread's time since the
// last frame, or since new values came, whatever else shares the machine.
struct FrameClock {
  std::mutex mutex;
  clockid_t gui{};
  double swappedCpu = 0;
  Clock::time_point swapped{};
  int frames = 0;
  QQuickWindow* window = nullptr;
  QThread* guiThread = nullptr;
  Clock::time_point renderStart{};
  double renderMs = 0;  // the render thread's time for the last frame swapped; 0 without one
  void watch(QQuickWindow* w) {
    window = w;
    guiThread = QThread::currentThread();
    pthread_getcpuclockid(pthread_self(), &gui);
    QObject::connect(w, &QQuickWindow::beforeFrameBegin, w, [this] {
      if (QThread::currentThread() == guiThread) return;
      std::lock_guard l(mutex);
      renderStart = Clock::now();
    }, Qt::DirectConnection);
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] {
      const double cpu = cpuMs();
      const auto now = Clock::now();
      const bool rendered = QThread::currentThread() != guiThread;
      std::lock_guard l(mutex);
      // The GUI thread's clock is read from another thread here: its work up to this moment.
      swappedCpu = cpu;
      swapped = now;
      renderMs = rendered ? std::chrono::duration<double, std::milli>(now - renderStart).count() : 0;
      ++frames;
    }, Qt::DirectConnection);
  }
  double cpuMs() const {
    timespec t{};
    clock_gettime(gui, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }
  int count() {
    std::lock_guard l(mutex);
    return frames;
  }
  double lastRender() {
    std::lock_guard l(mutex);
    return renderMs;
  }
  double lastCpu() {
    std::lock_guard l(mutex);
    return swappedCpu;
  }
  // Runs the events until a frame after the `after`th has been swapped; the GUI thread's work
  // from `fromCpu` to that frame in ms, or a negative number when no frame came within a second.
  double next(int after, double fromCpu) {
    if (count() <= after) {
      // A real wait in the event loop: a loop of processEvents would spin, and its spinning would
      // count as the GUI thread's work.
      QEventLoop loop;
      QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
      QTimer::singleShot(1000, &loop, &QEventLoop::quit);
      if (count() <= after) loop.exec();
    }
    std::lock_guard l(mutex);
    if (frames <= after) return -1;
    return swappedCpu - fromCpu + renderMs;
  }
};

struct Window {
  ScriptedCore* raw = nullptr;
  FrameClock clock;
  std::unique_ptr<CoreBridge> bridge;
  std::unique_ptr<ChartStyles> styles;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  Window() {
    auto core = std::make_unique<ScriptedCore>();
    raw = core.get();
    raw->state = state(0);
    bridge = std::make_unique<CoreBridge>(std::move(core));
    // The benchmarks poll by themselves, as often as the bridge's timer would: with the timer
    // running as well, its polls of the same text came at their own moments, and the window's
    // collection of the script heap, 50 ms after a poll, could fall in a frame with new values.
    bridge->stopPollTimer();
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
    if (window) clock.watch(window);
    bridge->poll();
    settle();
  }
  // Lets the window draw what it has until it stops asking for frames (or twenty have passed).
  void settle() {
    for (int i = 0; i < 20 && window; ++i)
      if (clock.next(clock.count(), 0) < 0) break;
  }
};

// The window is made by the first benchmark and goes before the application does (a static
// window outlived it and crashed the program at exit).
std::unique_ptr<Window>& sharedSlot() {
  static std::unique_ptr<Window> w;
  return w;
}
Window& shared() {
  auto& w = sharedSlot();
  if (!w) w = std::make_unique<Window>();
  return *w;
}

// The render thread's part of the frames (GL only): its median and worst.
void renderCounters(benchmark::State& st, std::vector<double> renders) {
  std::sort(renders.begin(), renders.end());
  if (renders.empty() || renders.back() <= 0) return;
  st.counters["render_median_ms"] = renders[renders.size() / 2];
  st.counters["render_worst_ms"] = renders.back();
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

// Polls one after another (a harder load than the window's), or at the bridge's own rate of
// ten a second with the event loop running in between, as the window runs.
void pollAndFrame(benchmark::State& st, bool paced) {
  Window& w = shared();
  QObject* page = w.window ? w.window->property("dashboardsItem").value<QObject*>() : nullptr;
  if (!page || page->property("tiles").toList().size() != 30) {
    st.SkipWithError("the dashboard of 30 tiles is not shown");
    return;
  }
  int tick = 1;
  std::vector<double> frames, latency, renders;
  int missed = 0;
  auto last = Clock::now();
  for (auto _ : st) {
    st.PauseTiming();
    if (paced) {
      const auto due = last + std::chrono::milliseconds(100);
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
      if (wait > 0) {
        QEventLoop loop;
        QTimer::singleShot(int(wait), &loop, &QEventLoop::quit);
        loop.exec();
      }
      last = Clock::now();
    }
    w.raw->state = state(tick++);
    const int before = w.clock.count();
    st.ResumeTiming();
    const auto t0 = Clock::now();
    const double cpu0 = w.clock.cpuMs();
    w.bridge->poll();
    const double frame = w.clock.next(before, cpu0);
    if (frame < 0) ++missed;
    else {
      frames.push_back(frame);
      renders.push_back(w.clock.lastRender());
      std::lock_guard l(w.clock.mutex);
      latency.push_back(std::chrono::duration<double, std::milli>(w.clock.swapped - t0).count());
    }
  }
  std::sort(latency.begin(), latency.end());
  if (!latency.empty()) {
    st.counters["lat_median_ms"] = latency[latency.size() / 2];
    st.counters["lat_worst_ms"] = latency.back();
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    st.counters["median_ms"] = frames[frames.size() / 2];
    st.counters["worst_ms"] = frames.back();
  }
  renderCounters(st, renders);
  st.counters["polls_without_a_frame"] = missed;
}
void BM_PollAndFrame(benchmark::State& st) { pollAndFrame(st, false); }
BENCHMARK(BM_PollAndFrame)->Unit(benchmark::kMillisecond)->Iterations(200);
void BM_PollAndFrameTenASecond(benchmark::State& st) { pollAndFrame(st, true); }
BENCHMARK(BM_PollAndFrameTenASecond)->Unit(benchmark::kMillisecond)->Iterations(200);

// Frames drawn one after another while new values come every 100 ms, the needles and cards
// turning between them; each iteration is one frame (its polling, events and drawing).
void BM_AnimatedFrames(benchmark::State& st) {
  Window& w = shared();
  w.raw->state = animatedState(0);
  w.bridge->poll();
  w.settle();
  QObject* page = w.window ? w.window->property("dashboardsItem").value<QObject*>() : nullptr;
  const QVariant dash = page ? page->property("dash") : QVariant();
  const QVariantMap shownDash = dash.userType() == qMetaTypeId<QJSValue>() ? dash.value<QJSValue>().toVariant().toMap() : dash.toMap();
  if (!page || shownDash.value("id").toString() != "d2" || page->property("tiles").toList().size() != 30) {
    st.SkipWithError("the dashboard of 30 animated tiles is not shown");
    return;
  }
  int tick = 1;
  auto last = Clock::now();
  // The GUI thread's time in the poll itself: the page's and the tiles' bindings on new values.
  std::vector<double> frames, updates, renders, updateRenders, polls;
  double worst = 0, worstRender = 0;
  bool worstUpdate = false;
  double lastCollected = w.window->property("collectedAt").toDouble();
  int overWithValues = 0, overWithCollection = 0;
  // One frame, with new values when their tenth of a second is up; false when none came.
  auto step = [&](bool keep) {
    const auto t0 = Clock::now();
    const bool update = t0 - last >= std::chrono::milliseconds(100);
    const int before = w.clock.count();
    const double from = w.clock.lastCpu();
    double pollMs = -1;
    if (update) {
      w.raw->state = animatedState(tick++);
      const double c0 = w.clock.cpuMs();
      w.bridge->poll();
      pollMs = w.clock.cpuMs() - c0;
      last = t0;
    }
    const double frame = w.clock.next(before, from);
    // The window notes when it last collected its script heap: a frame since then carried it.
    const double collected = w.window->property("collectedAt").toDouble();
    const bool collecting = collected != lastCollected;
    lastCollected = collected;
    if (frame < 0 || !keep) return;  // no frame: the needles came to rest before the next values
    if (frame > 16) {
      if (update) ++overWithValues;
      if (collecting) ++overWithCollection;
    }
    frames.push_back(frame);
    renders.push_back(w.clock.lastRender());
    if (frame > worst) {
      worst = frame;
      worstRender = w.clock.lastRender();
      worstUpdate = update;
    }
    if (update) {
      polls.push_back(pollMs);
      updates.push_back(frame);
      updateRenders.push_back(w.clock.lastRender());
    }
  };
  // The graphs take their first samples and the tiles their first values in the first seconds.
  for (auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end;) step(false);
  // The whole program's processor time over the frames (every thread: the GUI's, the render
  // thread's and software GL's own), which the machine's other work does not stretch as it
  // stretches the wall time.
  timespec cpu0{}, cpu1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  for (auto _ : st) step(true);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  const double cpuMs = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
  std::sort(frames.begin(), frames.end());
  std::sort(updates.begin(), updates.end());
  if (!frames.empty()) {
    st.counters["median_ms"] = frames[frames.size() / 2];
    st.counters["worst_ms"] = frames.back();
    // Where the worst frame's time went: the render thread's part, and whether it took values.
    st.counters["worst_render_ms"] = worstRender;
    st.counters["worst_took_values"] = worstUpdate ? 1 : 0;
    // A frame over 16 ms misses a 60 Hz screen's turn; of those, the ones that took new values
    // and the ones that carried a collection of the script heap.
    st.counters["over_16ms"] = double(frames.end() - std::upper_bound(frames.begin(), frames.end(), 16.0));
    st.counters["over_16ms_values"] = overWithValues;
    st.counters["over_16ms_collecting"] = overWithCollection;
    st.counters["cpu_per_frame_ms"] = cpuMs / double(frames.size());
  }
  // The frames that take new values: the needles start turning and the drawings repaint.
  if (!updates.empty()) {
    st.counters["update_median_ms"] = updates[updates.size() / 2];
    st.counters["value_updates"] = double(updates.size());
    std::sort(polls.begin(), polls.end());
    st.counters["poll_median_ms"] = polls[polls.size() / 2];
    // Of which the render thread's part (GL only); the rest is the GUI thread's.
    std::sort(updateRenders.begin(), updateRenders.end());
    if (updateRenders.back() > 0) st.counters["update_render_median_ms"] = updateRenders[updateRenders.size() / 2];
  }
  renderCounters(st, renders);
  const QString pictures = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");
  if (!pictures.isEmpty()) w.window->grabWindow().save(pictures + "/dashboard-bench-animated.png");
}
BENCHMARK(BM_AnimatedFrames)->Unit(benchmark::kMillisecond)->Iterations(300);

// Runs the events for a while: the frames asked for are drawn, without waiting for more.
void rest(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// One collection of the window's script heap, as the window does once a second, with the
// animated dashboard shown and the other pages as a sailor who has not opened them leaves them.
void BM_CollectHeap(benchmark::State& st) {
  Window& w = shared();
  if (!w.window) {
    st.SkipWithError("no window");
    return;
  }
  std::vector<double> times;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    w.engine->collectGarbage();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    st.PauseTiming();
    rest(50);
    st.ResumeTiming();
  }
  std::sort(times.begin(), times.end());
  st.counters["min_ms"] = times.front();
  st.counters["median_ms"] = times[times.size() / 2];
  st.counters["max_ms"] = times.back();
}
BENCHMARK(BM_CollectHeap)->Unit(benchmark::kMillisecond)->Iterations(40);

double residentMib() {
  long pages = 0, resident = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Visits to the Settings and Storage pages, each let go on the way back to the dashboard: the
// wall time from the tap to the page's first frame (made again, or still made), and the memory
// after the first visits and after the last, each measured after a collection.
void BM_PageVisits(benchmark::State& st) {
  Window& w = shared();
  QObject* pages = w.window ? w.window->property("hostedPages").value<QObject*>() : nullptr;
  if (!pages) {
    st.SkipWithError("the window hosts no pages");
    return;
  }
  auto show = [&](const char* page) {
    const int before = w.clock.count();
    const auto t0 = Clock::now();
    w.window->setProperty("page", page);
    w.clock.next(before, 0);
    std::lock_guard l(w.clock.mutex);
    return std::chrono::duration<double, std::milli>(w.clock.swapped - t0).count();
  };
  auto letGo = [&](const char* host) {
    QVariant done;
    QMetaObject::invokeMethod(pages->property(host).value<QObject*>(), "letGo", Q_RETURN_ARG(QVariant, done));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  std::vector<double> made, kept;
  double early = 0;
  int visits = 0;
  for (auto _ : st) {
    for (const char* page : {"settings", "storage"}) {
      made.push_back(show(page));
      rest(50);
      show("dashboard");
      kept.push_back(show(page));
      show("dashboard");
    }
    letGo("settingsHost");
    letGo("storageHost");
    st.PauseTiming();
    w.engine->collectGarbage();
    rest(50);
    if (++visits == 5) early = residentMib();
    st.ResumeTiming();
  }
  std::sort(made.begin(), made.end());
  std::sort(kept.begin(), kept.end());
  st.counters["made_median_ms"] = made[made.size() / 2];
  st.counters["made_worst_ms"] = made.back();
  st.counters["kept_median_ms"] = kept[kept.size() / 2];
  st.counters["rss_after_5_mib"] = early;
  st.counters["rss_after_last_mib"] = residentMib();
}
BENCHMARK(BM_PageVisits)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  useProgramGraphics();
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sharedSlot().reset();
  return 0;
}
