// Frames per second that the window really shows, and the longest gap between two frames,
// measured every 2 s.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

class QQuickWindow;

class FrameCounter : public QObject {
  Q_OBJECT
  Q_PROPERTY(double fps READ fps NOTIFY fpsChanged)

 public:
  FrameCounter(QQuickWindow* window, bool print, QObject* parent = nullptr);
  double fps() const { return rate_; }
  double longestFrameMs() const { return longest_ms_; }

  // One frame swapped (the window's signal arrives here queued from the render thread).
  void countFrame();
  void tick();

 signals:
  void fpsChanged();

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  QElapsedTimer since_frame_;
  // With printing on: a 5 ms tick of the GUI thread's event loop; how late it comes is how
  // long the GUI thread was busy or blocked (by the render thread's sync, say).
  QTimer probe_;
  QElapsedTimer since_probe_;
  double stall_ms_ = 0;
  int frames_ = 0;
  double rate_ = 0;
  double gap_ms_ = 0, longest_ms_ = 0;
  std::vector<double> gaps_;  // this period's times between frames, when printing
  bool print_ = false;
};
