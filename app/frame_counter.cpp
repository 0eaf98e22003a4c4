#include "frame_counter.h"

#include "allocator_census.h"

#include <QQuickWindow>
#include <QRunnable>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mimalloc.h>
#include <mutex>
#include <unistd.h>

namespace {
QString (*cache_figures)() = nullptr;

// Resident set of this process, from the kernel.
double residentMib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The memory the allocator has committed, when the process allocates with
// mimalloc: against the resident set, it tells kept pages from other memory (the GL driver's).
double allocatorCommittedMib() {
  using Info = void (*)(size_t*, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*);
  static auto info = reinterpret_cast<Info>(dlsym(RTLD_DEFAULT, "mi_process_info"));
  if (!info) return -1;
  size_t commit = 0;
  info(nullptr, nullptr, nullptr, nullptr, nullptr, &commit, nullptr, nullptr);
  return static_cast<double>(commit) / (1 << 20);
}

// A thread's own heap, when the process allocates with mimalloc: the bytes its pages hold,
// the bytes of its blocks in use, and the block sizes in use most. The resident set alone
// cannot tell pages kept for a few live blocks from data that grows, nor whose it is.
QByteArray heapFigures(const char* whose) {
  using Default = mi_heap_t* (*)();
  using Visit = bool (*)(const mi_heap_t*, bool, mi_block_visit_fun*, void*);
  static auto heap = reinterpret_cast<Default>(dlsym(RTLD_DEFAULT, "mi_heap_get_default"));
  static auto visit = reinterpret_cast<Visit>(dlsym(RTLD_DEFAULT, "mi_heap_visit_blocks"));
  if (!heap || !visit) return {};
  struct Sum {
    size_t held = 0, used = 0;
    std::map<size_t, size_t> by_size;  // block size -> bytes in use
  } sum;
  visit(heap(), false,
        [](const mi_heap_t*, const mi_heap_area_t* area, void* block, size_t, void* arg) {
          if (block) return true;  // areas only: a page each
          auto* s = static_cast<Sum*>(arg);
          s->held += area->committed;
          s->used += area->used * area->block_size;
          s->by_size[area->block_size] += area->used * area->block_size;
          return true;
        },
        &sum);
  std::vector<std::pair<size_t, size_t>> most(sum.by_size.begin(), sum.by_size.end());
  std::sort(most.begin(), most.end(), [](auto& a, auto& b) { return a.second > b.second; });
  QString out = QString::asprintf("; the %s thread's heap %.1f MiB, %.1f MiB in use (most in blocks of", whose,
                                  static_cast<double>(sum.held) / (1 << 20), static_cast<double>(sum.used) / (1 << 20));
  for (size_t i = 0; i < most.size() && i < 4; ++i)
    out += QString::asprintf("%s %zu B %.1f MiB", i ? "," : "", most[i].first, static_cast<double>(most[i].second) / (1 << 20));
  return (out + ")").toUtf8();
}

// The render thread's, taken there by a job of its own two seconds before each print: a job
// runs between frames without drawing one, so a page where nothing moves stays without frames.
std::mutex render_heap_mutex;
QByteArray render_heap;
}  // namespace

void FrameCounter::setCacheFigures(QString (*figures)()) { cache_figures = figures; }

void FrameCounter::printMemory() {
  QByteArray caches = cache_figures ? cache_figures().toUtf8() : QByteArray();
  QByteArray render;
  {
    std::lock_guard lock(render_heap_mutex);
    render = render_heap;
  }
  std::printf("memory: resident %.1f MiB, allocator committed %.1f MiB%s%s; %s%s\n", residentMib(), allocatorCommittedMib(),
              heapFigures("GUI").constData(), render.constData(), caches.constData(), allocatorPagesByThread().constData());
}

FrameCounter::FrameCounter(QQuickWindow* window, bool print, QObject* parent)
    : QObject(parent), window_(window), print_(print), print_count_(qEnvironmentVariableIntValue("NAVORIN_PRINT_TIMES") == 1) {
  epoch_.start();
  // Each swap is timed on the render thread as it happens: heard of through the GUI thread's
  // queue, a frame would be timed after whatever that thread was doing, and the delay would
  // count as a gap between frames that the screen never showed.
  if (window)
    connect(window, &QQuickWindow::frameSwapped, this, [this] { countFrameAt(epoch_.nsecsElapsed()); }, Qt::DirectConnection);
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, &FrameCounter::tick);
  clock_.start();
  timer_.start(2000);
  if (print_) {
    probe_.setTimerType(Qt::PreciseTimer);
    connect(&probe_, &QTimer::timeout, this, [this] {
      if (since_probe_.isValid()) stall_ms_ = std::max(stall_ms_, static_cast<double>(since_probe_.nsecsElapsed()) / 1e6 - 5.0);
      since_probe_.start();
    });
    probe_.start(5);
  }
}

void FrameCounter::countFrame() { countFrameAt(epoch_.nsecsElapsed()); }

void FrameCounter::countFrameAt(qint64 ns) {
  std::lock_guard lock(mutex_);
  ++frames_;
  // A gap of more than a second is a window at rest (nothing changed), not a slow frame.
  if (last_frame_ns_ >= 0 && ns - last_frame_ns_ < 1000000000) {
    double gap = static_cast<double>(ns - last_frame_ns_) / 1e6;
    gap_ms_ = std::max(gap_ms_, gap);
    if (print_) gaps_.push_back(gap);
  }
  last_frame_ns_ = ns;
}

void FrameCounter::tick() {
  qint64 ms = clock_.restart();
  std::vector<double> gaps;
  int swapped = 0;
  {
    std::lock_guard lock(mutex_);
    rate_ = ms > 0 ? frames_ * 1000.0 / static_cast<double>(ms) : 0.0;
    swapped = frames_;
    longest_ms_ = gap_ms_;
    frames_ = 0;
    gap_ms_ = 0;
    gaps.swap(gaps_);
  }
  emit fpsChanged();
  if (print_ || print_count_) {
    // The exact count, for the benchmarks that sum the frames of a stretch of time.
    std::printf("frames swapped: %d in %lld ms\n", swapped, static_cast<long long>(ms));
    if (++ticks_ % 15 == 1) printMemory();
    if (ticks_ % 15 == 0 && window_)
      window_->scheduleRenderJob(QRunnable::create([] {
                                   QByteArray figures = heapFigures("render");
                                   std::lock_guard lock(render_heap_mutex);
                                   render_heap = figures;
                                 }),
                                 QQuickWindow::NoStage);
    std::fflush(stdout);
  }
  if (print_) {
    std::sort(gaps.begin(), gaps.end());
    auto at = [&gaps](double p) { return gaps.empty() ? 0.0 : gaps[static_cast<size_t>(p * static_cast<double>(gaps.size() - 1) + 0.5)]; };
    std::printf("fps %.1f\nframe times: median %.1f ms, p95 %.1f ms, longest %.1f ms; longest GUI thread stall %.1f ms\n", rate_,
                at(0.5), at(0.95), longest_ms_, stall_ms_);
    // Every gap of the period too, for benchmarks that want the whole distribution.
    std::printf("frame gaps:");
    for (double g : gaps) std::printf(" %.1f", g);
    std::printf("\n");
    stall_ms_ = 0;
    std::fflush(stdout);
  }
}
