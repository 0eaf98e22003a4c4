/*
 * Prints timed start steps when the environment asks for them; noteFirstFrame reports its two
 * moments through noteStartStep, so both share one switch and one output format.
 */
#include "start_times.h"

#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

bool wanted() {
  // Read once, at the first call; changing the variable later has no effect.
  static const bool on = std::getenv("NAVORIN_START_TIMES") != nullptr;
  return on;
}

}  // namespace

void noteStartStep(const char* step) {
  if (!wanted()) return;
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  std::fprintf(stderr, "start-time %s %.6f\n", step, static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
  std::fflush(stderr);
}

void noteFirstFrame(QQuickWindow* window) {
  if (!wanted() || !window) return;
  // Direct: the render thread's own moment, not when the GUI thread gets round to it.
  auto synced = std::make_shared<std::atomic<bool>>(false);
  // Both signals come with every frame. exchange returns the old value, so only the first one
  // prints, and the shared pointer keeps the flag alive as long as the connection.
  auto swapped = std::make_shared<std::atomic<bool>>(false);
  QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [synced] {
    if (!synced->exchange(true)) noteStartStep("first-sync");
  }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [swapped] {
    if (!swapped->exchange(true)) noteStartStep("first-frame");
  }, Qt::DirectConnection);
}
