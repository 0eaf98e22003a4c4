// Helpers shared by the front end's Qt tests: a fake aplay on PATH and warning capture.
#pragma once

#include <QDateTime>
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

// An NMEA 0183 sentence: "$" body "*" checksum CR LF.
inline QString nmeaSentence(const QString& body) {
  int c = 0;
  for (char ch : body.toLatin1()) c ^= static_cast<unsigned char>(ch);
  return QStringLiteral("$%1*%2\r\n").arg(body).arg(c, 2, 16, QLatin1Char('0')).toUpper();
}

// A GPRMC sentence for a position north and west, now.
inline QString rmcNow(double lat, double lon, double sog, double cog) {
  QDateTime t = QDateTime::currentDateTimeUtc();
  double alon = -lon;
  QString la = QStringLiteral("%1%2").arg(int(lat), 2, 10, QLatin1Char('0')).arg((lat - int(lat)) * 60, 7, 'f', 4, QLatin1Char('0'));
  QString lo = QStringLiteral("%1%2").arg(int(alon), 3, 10, QLatin1Char('0')).arg((alon - int(alon)) * 60, 7, 'f', 4, QLatin1Char('0'));
  QString body = QStringLiteral("GPRMC,%1.00,A,%2,N,%3,W,%4,%5,%6,,,A")
                     .arg(t.toString(QStringLiteral("HHmmss")), la, lo, QString::number(sog, 'f', 1), QString::number(cog, 'f', 1),
                          t.toString(QStringLiteral("ddMMyy")));
  return nmeaSentence(body);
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
