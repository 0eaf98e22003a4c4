// Turns the window's content by 0, 90, 180 or 270 degrees: fixed, or following an IIO
// accelerometer, taking over an attitude only once it has been held for a second.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

class QQuickWindow;

class ScreenTurn : public QObject {
  Q_OBJECT

 public:
  // fixedRotation: -1 follows the device; iioRoot is where the accelerometer is looked for.
  ScreenTurn(QQuickWindow* window, int fixedRotation, QObject* parent = nullptr,
             const QString& iioRoot = QStringLiteral("/sys/bus/iio/devices"));
  ~ScreenTurn() override;

  void apply();
  void onSample(double x, double y, double z);
  int rotation() const { return current_; }
  bool following() const { return sensor_.has_value(); }
  // Milliseconds from any fixed start; tests replace the steady clock.
  void setClock(std::function<qint64()> now) { now_ = std::move(now); }

  // The first "iio:device*" folder whose name mentions "accel" and that has an x axis.
  static QString findAccelerometer(const QString& iioRoot);
  static std::optional<double> readNumber(const QString& path);

 private:
  void sensorLoop(QString device);

  QQuickWindow* window_;
  std::optional<std::thread> sensor_;
  std::atomic<bool> stop_{false};
  int current_ = 0;
  int pending_ = 0;
  std::function<qint64()> now_;
  qint64 hold_start_ = -1;  // when pending was first seen; -1 not started
};
