// CoreBridge's device: the settings, the clock and time zones, the files and folders of this
// machine, the clipboard, the licence texts and the problem report.
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

#include "core_bridge.h"
#include "core_bridge_support.h"
#include "json_variant.h"

using namespace navorin::app;
using core_bridge_support::localPath;

// ---- Settings -------------------------------------------------------------------------

void CoreBridge::settingsOpen(const QString& path) {
  settings_file_ = path;
  sendObject(Object("settings_open").text("path", path));
}
void CoreBridge::setSetting(const QString& key, const QVariant& value) {
  Object o("settings_set");
  o.text("key", key);
  o.json["value"] = fromVariant(value);
  sendObject(o);
}
void CoreBridge::resetSetting(const QString& key) { sendObject(Object("settings_reset").text("key", key)); }
void CoreBridge::setTransferFolder(const QUrl& folder) {
  setSetting(QStringLiteral("files.folder"), localPath(folder));
}

// ---- Clock and time zones -------------------------------------------------------------

void CoreBridge::clockShift(double seconds) { sendObject(Object("clock_shift").number("seconds", seconds)); }
void CoreBridge::timeZoneSet(const QString& zone) { sendObject(Object("time_zone_set").text("zone", zone)); }
QVariantMap CoreBridge::timeZones() { return toMap(parseObject(core_->time_zones_json())); }

QStringList CoreBridge::zoneNames() const {
  QStringList names;
  for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
    if (!id.contains('/') || id.startsWith("Etc/") || id.startsWith("SystemV/")) continue;
    names.append(QString::fromLatin1(id));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

QVariantMap CoreBridge::zoneOffset(const QString& zone, double unixMs) const {
  QTimeZone tz(zone.toLatin1());
  if (!tz.isValid() || !std::isfinite(unixMs)) return {{QStringLiteral("valid"), false}};
  auto ms = static_cast<qint64>(std::trunc(unixMs));
  return {{QStringLiteral("valid"), true},
          {QStringLiteral("offset_s"), tz.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()))}};
}

// ---- Files and folders ----------------------------------------------------------------

QUrl CoreBridge::transferFolder() const {
  QString folder = settings_.value(QStringLiteral("files.folder")).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QUrl::fromLocalFile(folder);
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Tidelark");
  QDir().mkpath(documents);
  return QUrl::fromLocalFile(documents);
}

// File URLs are made and taken apart by QUrl, never by joining texts, so that names with
// spaces, '#', '%' or letters beyond ASCII survive the trip.
QString CoreBridge::localFileUrl(const QString& path) const {
  return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QUrl CoreBridge::folderOfUrl(const QUrl& file) const {
  if (!file.isLocalFile()) return QUrl();
  return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

QUrl CoreBridge::fileInFolder(const QUrl& folder, const QString& name) const {
  if (!folder.isLocalFile()) return QUrl();
  return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

QString CoreBridge::localPathOf(const QUrl& file) const { return file.isLocalFile() ? file.toLocalFile() : QString(); }

namespace {

double folderBytes(const QString& folder, const QString& chartset) {
  double total = 0;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    QFileInfo info = it.fileInfo();
    QString name = info.fileName();
    if (name.startsWith(QStringLiteral("chartset-")) && !chartset.isEmpty() &&
        !name.startsWith(chartset + QLatin1Char('.')) && !name.startsWith(chartset + QLatin1Char('-')))
      continue;
    total += static_cast<double>(info.size());
  }
  return total;
}

// The folders a count of the room in use reads, taken on the window's thread.
struct UsePlaces {
  QString base, charts_folder, chartset;
};

QVariantMap countUse(const UsePlaces& p) {
  QString saved = p.base + QStringLiteral("/saved");
  QString weather = p.base + QStringLiteral("/weather");
  // The charts' room: their cells, the chart set the map draws from them, the catalogue and
  // any part-downloads; sets about to be removed are not counted. The chart manager's list says
  // the same figure. Unknown (-1) until the charts folder is known.
  double charts = p.charts_folder.isEmpty() ? -1 : folderBytes(p.charts_folder, p.chartset);
  QStorageInfo storage(p.charts_folder.isEmpty() ? saved : p.charts_folder);
  if (!storage.isValid()) storage = QStorageInfo(p.base);
  double free = storage.isValid() ? static_cast<double>(storage.bytesAvailable()) : -1;
  return {{QStringLiteral("charts"), charts},
          {QStringLiteral("saved"), folderBytes(saved, QString())},
          {QStringLiteral("weather"), folderBytes(weather, QString())},
          {QStringLiteral("free"), free}};
}

}  // namespace

QVariantMap CoreBridge::diskUse() const {
  return countUse({QFileInfo(QFileInfo(settings_file_).absolutePath()).absoluteFilePath(), charts_folder_,
                   charts_.value(QStringLiteral("chartset")).toString()});
}

void CoreBridge::countDiskUse() {
  UsePlaces places{QFileInfo(QFileInfo(settings_file_).absolutePath()).absoluteFilePath(), charts_folder_,
                   charts_.value(QStringLiteral("chartset")).toString()};
  const quint64 asked = ++disk_use_asked_;
  QPointer<CoreBridge> self(this);
  QThreadPool::globalInstance()->start([self, places, asked] {
    QVariantMap use = countUse(places);
    // Back on the window's thread, where the bridge can be asked whether it is still there.
    QMetaObject::invokeMethod(
        qApp,
        [self, use, asked] {
          if (self && asked == self->disk_use_asked_) emit self->diskUseCounted(use);
        },
        Qt::QueuedConnection);
  });
}

// ---- Clipboard, licences, diagnostics and report --------------------------------------

void CoreBridge::copyText(const QString& text) const {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

QString CoreBridge::licenceText(const QString& file) const {
  if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.contains(QLatin1Char(':')))
    return QString();
  QFile f(QStringLiteral(":/licences/") + file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  return QString::fromUtf8(f.readAll());
}

void CoreBridge::diagnostics(bool on) { sendObject(Object("diagnostics").boolean("on", on)); }
void CoreBridge::saveReport(const QString& text) { sendObject(Object("save_report").text("text", text)); }
