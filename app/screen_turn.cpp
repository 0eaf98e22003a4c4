/*
 * Reads the accelerometer on a worker thread and lays out the window's content to suit the
 * attitude held. The worker posts its samples to the object's own thread, where onSample filters
 * them and calls apply, so the rotation state needs no lock. Only the atomic stop_ signals the
 * other way.
 */
#include "screen_turn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <chrono>
#include <cmath>

ScreenTurn::ScreenTurn(QQuickWindow* window, int fixedRotation, QObject* parent, const QString& iioRoot)
    : QObject(parent), window_(window) {
  now_ = [] {
    return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
  };
  if (window_) {
    // Queued, so apply runs from the event loop and not inside the window's own resize handling.
    connect(window_, &QWindow::widthChanged, this, &ScreenTurn::apply, Qt::QueuedConnection);
    connect(window_, &QWindow::heightChanged, this, &ScreenTurn::apply, Qt::QueuedConnection);
  }
  if (fixedRotation >= 0) {
    current_ = fixedRotation;
  } else {
    QString device = findAccelerometer(iioRoot);
    if (!device.isEmpty()) sensor_.emplace([this, device] { sensorLoop(device); });
  }
  apply();
}

ScreenTurn::~ScreenTurn() {
  // The flag must be set before the join, or the loop would never end and the join would wait for
  // ever.
  stop_ = true;
  if (sensor_ && sensor_->joinable()) sensor_->join();
}

QString ScreenTurn::findAccelerometer(const QString& iioRoot) {
  QDir root(iioRoot);
  const auto entries = root.entryInfoList({QStringLiteral("iio:device*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    QFile name(entry.filePath() + QStringLiteral("/name"));
    if (!name.open(QIODevice::ReadOnly)) continue;
    if (QString::fromUtf8(name.readAll()).contains(QStringLiteral("accel")) &&
        QFileInfo::exists(entry.filePath() + QStringLiteral("/in_accel_x_raw")))
      return entry.filePath();
  }
  return QString();
}

std::optional<double> ScreenTurn::readNumber(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  double v = QString::fromUtf8(file.readAll()).trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

void ScreenTurn::sensorLoop(QString device) {
  while (!stop_) {
    auto x = readNumber(device + QStringLiteral("/in_accel_x_raw"));
    auto y = readNumber(device + QStringLiteral("/in_accel_y_raw"));
    auto z = readNumber(device + QStringLiteral("/in_accel_z_raw"));
    if (x && y && z) {
      double a = *x, b = *y, c = *z;
      QMetaObject::invokeMethod(this, [this, a, b, c] { onSample(a, b, c); }, Qt::QueuedConnection);
    }
    // Ten naps of 50 ms put about half a second between samples, yet a stop is noticed within one
    // nap.
    for (int slice = 0; slice < 10; ++slice) {
      if (stop_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

void ScreenTurn::apply() {
  if (!window_ || !window_->contentItem()) return;
  QQuickItem* item = window_->contentItem();
  double w = window_->width(), h = window_->height();
  bool sideways = current_ == 90 || current_ == 270;
  // An 800 by 480 window at 90 degrees gets a 480 by 800 item at (160, -160); turned about its
  // centre, it covers the window exactly.
  double iw = sideways ? h : w, ih = sideways ? w : h;
  item->setSize(QSizeF(iw, ih));
  item->setPosition(QPointF((w - iw) / 2, (h - ih) / 2));
  item->setRotation(current_);
}

void ScreenTurn::onSample(double x, double y, double z) {
  double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
  // Dividing by the largest axis first keeps the squares from overflowing: 3, 4, 0 gives m = 4 and
  // g = 5.
  double g = m > 0 ? m * std::sqrt((x / m) * (x / m) + (y / m) * (y / m) + (z / m) * (z / m)) : 0;
  // Written as a negation so that a NaN is turned away along with zero.
  if (!(g > 0)) {
    pending_ = current_;
    return;
  }
  double ax = std::fabs(x), ay = std::fabs(y);
  // Lying nearly flat, the device shows no clear edge down. Resetting pending_ makes any later
  // attitude start its second afresh.
  if (std::max(ax, ay) < 0.6 * g) {
    pending_ = current_;
    return;
  }
  int candidate;
  if (ax > ay) {
    // Too near a diagonal to choose: 7 against 5 falls short of 7.5, so the present turn stays.
    if (ax < 1.5 * ay) {
      pending_ = current_;
      return;
    }
    candidate = x < 0 ? 270 : 90;
  } else {
    if (ay < 1.5 * ax) {
      pending_ = current_;
      return;
    }
    candidate = y > 0 ? 0 : 180;
  }
  if (candidate != pending_) {
    pending_ = candidate;
    hold_start_ = now_();
    return;
  }
  if (candidate == current_) return;
  // The hold is judged only when a sample arrives, so the turn comes with the first one at least
  // 1000 ms after the attitude appeared.
  if (hold_start_ < 0 || now_() - hold_start_ < 1000) return;
  current_ = candidate;
  apply();
}
