// Frames per second that the window really shows, and the longest gap between two frames,
// measured every 2 s.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <mutex>
#include <vector>

class QQuickWindow;

class FrameCounter : public QObject {
  Q_OBJECT
  Q_PROPERTY(double fps READ fps NOTIFY fpsChanged)

 public:
  FrameCounter(QQuickWindow* window, bool print, QObject* parent = nullptr);
  double fps() const { return rate_; }
  double longestFrameMs() const { return longest_ms_; }

  // One frame swapped now (the window's frames are counted on the render thread, as they swap).
  void countFrame();
  void tick();
  // With NAVORIN_PRINT_TIMES=1 the memory is printed every 30 s, with the GUI and render
  // threads' heaps, these figures of the program's caches (set by the program) and the
  // allocator's pages by thread.
  static void setCacheFigures(QString (*figures)());

 signals:
  void fpsChanged();

 private:
  void countFrameAt(qint64 ns);
  void printMemory();

  QQuickWindow* window_ = nullptr;
  QTimer timer_;
  QElapsedTimer clock_;
  QElapsedTimer epoch_;  // started once: read from the render thread
  // With printing on: a 5 ms tick of the GUI thread's event loop; how late it comes is how
  // long the GUI thread was busy or blocked (by the render thread's sync, say).
  QTimer probe_;
  QElapsedTimer since_probe_;
  double stall_ms_ = 0;
  std::mutex mutex_;  // the frames' figures below, written by the render thread
  qint64 last_frame_ns_ = -1;
  int frames_ = 0;
  double rate_ = 0;
  double gap_ms_ = 0, longest_ms_ = 0;
  std::vector<double> gaps_;  // this period's times between frames, when printing
  int ticks_ = 0;
  bool print_ = false;
  bool print_count_ = false;  // NAVORIN_PRINT_TIMES=1: the frames of each 2 s, without the stall probe
};
