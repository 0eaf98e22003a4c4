// Helpers shared by the front end's Qt tests: a fake aplay on PATH and warning capture.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// Writes an "aplay" script that logs its arguments, and puts its folder first on PATH.
inline QString installFakeAplay(const QTemporaryDir& dir) {
  QString bin = dir.path() + QStringLiteral("/bin");
  QDir().mkpath(bin);
  QString log = dir.path() + QStringLiteral("/aplay.log");
  QFile script(bin + QStringLiteral("/aplay"));
  script.open(QIODevice::WriteOnly);
  // The arguments go to the log; the locale and stdin to the log's ".env" neighbour.
  script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\necho \"$LC_ALL $(readlink /proc/$$/fd/0)\" > '%1.env'\n")
                   .arg(log)
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("PATH", (bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toUtf8());
  return log;
}

inline QStringList readLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Collects qWarning/qCritical texts while alive.
class WarningCapture {
 public:
  WarningCapture() {
    messages().clear();
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg || type == QtCriticalMsg) messages().append(text);
    });
  }
  ~WarningCapture() { qInstallMessageHandler(previous_); }
  static QStringList& messages() {
    static QStringList list;
    return list;
  }

 private:
  QtMessageHandler previous_;
};
