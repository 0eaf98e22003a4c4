/*
 * Finds the program on the search path, starts it as a child of the runner and reports the outcome
 * through the process's own signals. Each process deletes itself once it has ended or failed to
 * start, so several can run side by side.
 */
#include "process_runner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

bool ProcessRunner::start(const QString& program, const QStringList& arguments, int timeLimitMs,
                          std::function<void(bool succeeded)> finished) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return false;
  auto* process = new QProcess(this);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  process->setProcessEnvironment(env);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  connect(process, &QProcess::finished, process, [process, finished](int code, QProcess::ExitStatus status) {
    if (finished) finished(status == QProcess::NormalExit && code == 0);
    process->deleteLater();
  });
  connect(process, &QProcess::errorOccurred, process, [process, finished](QProcess::ProcessError error) {
    // A crash or a kill emits finished as well; letting those through here would call the callback
    // twice.
    if (error != QProcess::FailedToStart) return;
    if (finished) finished(false);
    process->deleteLater();
  });
  // With the process as context, the kill is dropped once the process is deleted.
  QTimer::singleShot(timeLimitMs, process, [process] { process->kill(); });
  process->start(path, arguments, QIODevice::NotOpen);
  return true;
}
