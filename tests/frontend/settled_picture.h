// The window's picture once two grabs in a row are alike (the tiles have been painted), or the
// last one when the deadline comes first: a live chart and live values may keep changing.
#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

inline QImage settledPicture(QQuickWindow* window, int deadlineMs, int stepMs) {
  QImage last = window->grabWindow();
  QDeadlineTimer deadline(deadlineMs);
  while (!deadline.hasExpired()) {
    QTest::qWait(stepMs);
    QImage next = window->grabWindow();
    if (next == last) return next;
    last = next;
  }
  return last;
}
