#include "frame_counter.h"

#include <QQuickWindow>
#include <cstdio>

FrameCounter::FrameCounter(QQuickWindow* window, bool print, QObject* parent) : QObject(parent), print_(print) {
  if (window) connect(window, &QQuickWindow::frameSwapped, this, &FrameCounter::countFrame, Qt::QueuedConnection);
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, &FrameCounter::tick);
  clock_.start();
  timer_.start(2000);
}

void FrameCounter::tick() {
  qint64 ms = clock_.restart();
  rate_ = ms > 0 ? frames_ * 1000.0 / static_cast<double>(ms) : 0.0;
  frames_ = 0;
  emit fpsChanged();
  if (print_) {
    std::printf("fps %.1f\n", rate_);
    std::fflush(stdout);
  }
}
