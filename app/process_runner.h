// The front end's one way to run an external program: an argument vector (never a shell),
// LC_ALL=C, stdin from /dev/null, output discarded, and a time limit after which it is killed.
// The caller never waits for the program.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class ProcessRunner : public QObject {
  Q_OBJECT

 public:
  explicit ProcessRunner(QObject* parent = nullptr) : QObject(parent) {}

  // False when the program cannot be found or started; it then runs not at all. `finished`,
  // when given, is told once whether the program ran to its end with status 0 (a program that
  // fails to start, crashes, is ended at the time limit or exits otherwise did not).
  bool start(const QString& program, const QStringList& arguments, int timeLimitMs,
             std::function<void(bool succeeded)> finished = {});
};
