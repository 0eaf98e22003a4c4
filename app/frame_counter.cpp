#include "frame_counter.h"

#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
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
}  // namespace

void FrameCounter::setCacheFigures(QString (*figures)()) { cache_figures = figures; }

void FrameCounter::printMemory() {
  QByteArray caches = cache_figures ? cache_figures().toUtf8() : QByteArray();
  std::printf("memory: resident %.1f MiB, allocator committed %.1f MiB; %s\n", residentMib(), allocatorCommittedMib(),
              caches.constData());
}

FrameCounter::FrameCounter(QQuickWindow* window, bool print, QObject* parent)
    : QObject(parent), print_(print), print_count_(qEnvironmentVariableIntValue("NAVORIN_PRINT_TIMES") == 1) {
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
