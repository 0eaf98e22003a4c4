// A one-shot timer for work that draws nothing (the script heap's collection, letting a hidden
// page go). QML's Timer
// runs on the animation clock: every start of one makes the window draw a frame, so a window
// with nothing changing drew one a second.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QuietTimer : public QObject {
  Q_OBJECT
  Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)
  QML_ELEMENT

 public:
  explicit QuietTimer(QObject* parent = nullptr);
  int interval() const { return timer_.interval(); }
  void setInterval(int ms);
  bool running() const { return timer_.isActive(); }
  Q_INVOKABLE void start();  // restarts one running
  Q_INVOKABLE void stop();

 signals:
  void triggered();
  void intervalChanged();
  void runningChanged();

 private:
  QTimer timer_;
};
