/*
 * Forwards to one QTimer and reports runningChanged only when its active state flips.
 */
#include "quiet_timer.h"

QuietTimer::QuietTimer(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The single shot is already inactive here, so handlers read running as false.
    emit runningChanged();
    emit triggered();
  });
}

void QuietTimer::setInterval(int ms) {
  if (ms == timer_.interval()) return;
  timer_.setInterval(ms);
  emit intervalChanged();
}

void QuietTimer::start() {
  // Read before start(), after which it would be true.
  const bool was = timer_.isActive();
  timer_.start();
  if (!was) emit runningChanged();
}

void QuietTimer::stop() {
  if (!timer_.isActive()) return;
  timer_.stop();
  emit runningChanged();
}
