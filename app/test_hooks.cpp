/*
 * Turns command-line options into synthetic mouse and wheel events, and can end the run with a
 * screenshot. installTestHooks only sets timers; the events are sent later from the event loop,
 * through sendMouse for the mouse. The timers have the window as context or parent, so none fires
 * after it is destroyed. Event timestamps follow a fixed plan instead of the real clock, which
 * keeps the intervals the same from run to run.
 */
#include "test_hooks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app_options.h"

namespace {

void sendMouse(QQuickWindow* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held, qint64 ts) {
  QMouseEvent ev(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
  ev.setTimestamp(static_cast<quint64>(ts));
  QCoreApplication::sendEvent(w, &ev);
}

// Appends to out only when the count fits, so a malformed value leaves it empty for the caller.
// Empty parts are kept: "5," has two parts, not one.
bool splitNumbers(const QString& value, int count, QList<double>& out) {
  const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
  if (parts.size() != count) return false;
  for (const QString& p : parts) out.append(realNumber(p));
  return true;
}

}  // namespace

QList<TapPlan> planTaps(const QStringList& values, int tapDelayS) {
  QList<TapPlan> taps;
  for (const QString& v : values) {
    QList<double> xy;
    if (!splitNumbers(v, 2, xy)) continue;
    // n counts accepted taps only. With a delay of 3 s, the values "10,20", "bad", "30,40" give
    // taps at 3000 and 5000 ms with timestamps 1000 and 3000. Two seconds between them is far
    // longer than a usual double-click interval.
    qint64 n = taps.size();
    taps.append({xy[0], xy[1], static_cast<int>(tapDelayS * 1000 + 2000 * n), 1000 + 2000 * n});
  }
  return taps;
}

void installTestHooks(QQuickWindow* window, const QCommandLineParser& parser) {
  const int tapDelay = wholeNumber(parser.value(QStringLiteral("tap-after")));
  // The wheel below uses this delay too.
  const int dragDelay = parser.isSet(QStringLiteral("drag-after")) ? wholeNumber(parser.value(QStringLiteral("drag-after"))) : tapDelay;

  for (const TapPlan& tap : planTaps(parser.values(QStringLiteral("tap")), tapDelay)) {
    QTimer::singleShot(tap.delayMs, window, [window, tap] {
      QPointF at(tap.x, tap.y);
      sendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, tap.pressTimestamp);
      // Set from within the press, so the release can't overtake it.
      QTimer::singleShot(80, window, [window, at, tap] {
        sendMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, tap.pressTimestamp + 80);
      });
    });
  }

  QList<double> d;
  if (parser.isSet(QStringLiteral("drag")) && splitNumbers(parser.value(QStringLiteral("drag")), 4, d)) {
    QTimer::singleShot(dragDelay * 1000, window, [window, d] {
      QPointF a(d[0], d[1]), b(d[2], d[3]);
      sendMouse(window, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, 1000);
      // Twenty moves, 20 ms apart: i = 10 is the midpoint, sent at 200 ms with timestamp 1200. The
      // release follows at 440 ms, 40 ms after the last move. A move names no button of its own
      // and reports the left one as held.
      for (int i = 1; i <= 20; ++i) {
        QTimer::singleShot(20 * i, window, [window, a, b, i] {
          sendMouse(window, QEvent::MouseMove, a + (b - a) * i / 20.0, Qt::NoButton, Qt::LeftButton, 1000 + 20 * i);
        });
      }
      QTimer::singleShot(440, window, [window, b] {
        sendMouse(window, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, 1440);
      });
    });
  }

  if (parser.isSet(QStringLiteral("bench")) && parser.value(QStringLiteral("bench-mode")) == QStringLiteral("drag")) {
    struct Stroke {
      int count = 0;
      int step = -1;
      qint64 clock = 100000;
    };
    // Shared, because the state must outlive this function and carry over from tick to tick.
    auto stroke = std::make_shared<Stroke>();
    QTimer::singleShot(8000, window, [window, stroke] {
      auto* timer = new QTimer(window);
      // Each tick sends one event: a press (step -1 to 0), 30 moves (steps 1 to 30), then a
      // release, so a stroke takes 32 ticks or 512 ms of its clock. Strokes are 440 pixels long
      // through the window's centre, each turned 0.7 rad from the last. In an 800 by 600 window
      // the first runs from (180, 300) to (620, 300).
      QObject::connect(timer, &QTimer::timeout, window, [window, stroke] {
        double w = window->width(), h = window->height(), a = stroke->count * 0.7;
        QPointF start(w / 2 - 220 * std::cos(a), h / 2 - 220 * std::sin(a));
        QPointF end(w / 2 + 220 * std::cos(a), h / 2 + 220 * std::sin(a));
        // The clock advances 16 ms per event even when the timer fires late.
        qint64 ts = stroke->clock + 16;
        stroke->clock = ts;
        if (stroke->step < 0) {
          sendMouse(window, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, ts);
          stroke->step = 0;
        } else if (stroke->step >= 30) {
          sendMouse(window, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, ts);
          stroke->count += 1;
          stroke->step = -1;
        } else {
          stroke->step += 1;
          sendMouse(window, QEvent::MouseMove, start + (end - start) * stroke->step / 30.0, Qt::NoButton, Qt::LeftButton, ts);
        }
      });
      timer->start(16);
    });
  }

  QList<double> wxy;
  if (parser.isSet(QStringLiteral("wheel")) && splitNumbers(parser.value(QStringLiteral("wheel")), 2, wxy)) {
    QTimer::singleShot(dragDelay * 1000, window, [window, wxy] {
      QPointF at(wxy[0], wxy[1]);
      QWheelEvent ev(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
      QCoreApplication::sendEvent(window, &ev);
    });
  }

  if (parser.isSet(QStringLiteral("screenshot"))) {
    const QString file = parser.value(QStringLiteral("screenshot"));
    const int delay = wholeNumber(parser.value(QStringLiteral("screenshot-after")));
    QTimer::singleShot(delay * 1000, window, [window, file] {
      bool saved = window->grabWindow().save(file);
      std::printf("screenshot %s: %s\n", saved ? "saved" : "FAILED", file.toLocal8Bit().constData());
      std::fflush(stdout);
      // Leaves the event loop, so hooks due later than the screenshot don't run; the exit code
      // tells a script whether the file was saved.
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
}
