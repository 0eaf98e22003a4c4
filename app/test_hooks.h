// Timed hooks for test and benchmark runs: synthetic taps, a drag, finger strokes, a wheel
// notch and a screenshot, all fed through Qt's normal input path.
#pragma once

#include <QCommandLineParser>

class QQuickWindow;

struct TapPlan {
  double x, y;
  int delayMs;
  qint64 pressTimestamp;
};
// The taps of the --tap values: malformed ones are skipped and do not count.
QList<TapPlan> planTaps(const QStringList& values, int tapDelayS);

void installTestHooks(QQuickWindow* window, const QCommandLineParser& parser);
