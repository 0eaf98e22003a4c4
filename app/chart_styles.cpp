#include "chart_styles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

#include "alarm_sound.h"
#include "base/base.h"
#include "maplibre/style/style.h"
#include "style/style.h"

ChartStyles::ChartStyles(const QString& dataDir, const QString& chartsDir, QObject* parent)
    : QObject(parent), data_dir_(dataDir), charts_dir_(chartsDir) {}

namespace {

QString forward(const QString& path) { return QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// Writes the style as "navorin-style-<name>.json" in the user's private temporary folder.
PreparedStyle writeStyle(const QJsonObject& style, const QString& name) {
  PreparedStyle out;
  QString folder = privateTempFolder();
  QString path = (folder.isEmpty() ? QDir::tempPath() : folder) + QStringLiteral("/navorin-style-") + name + QStringLiteral(".json");
  const QByteArray text = QJsonDocument(style).toJson(QJsonDocument::Compact);
  if (folder.isEmpty() ||
      !navorin::write_file_atomic(QFile::encodeName(path).toStdString(),
                                  std::string_view(text.constData(), static_cast<std::size_t>(text.size())), true)) {
    qCritical("Can't write %s", qPrintable(path));
    return out;
  }
  out.url = QStringLiteral("file://") + path;
  out.metadata = style.value(QStringLiteral("metadata")).toObject();
  for (const QJsonValue& layer : style.value(QStringLiteral("layers")).toArray()) {
    QJsonObject l = layer.toObject();
    out.layers.append(QVariantMap{{QStringLiteral("id"), l.value(QStringLiteral("id")).toString()},
                                  {QStringLiteral("type"), l.value(QStringLiteral("type")).toString()}});
  }
  return out;
}

}  // namespace

PreparedStyle prepareChartStyle(const QString& dataDir, const QString& tileDir, const QString& chartName,
                                const QStringList& hiddenPrefixes) {
  QString name = chartName.isEmpty() ? QStringLiteral("puget-sound") : chartName;
  if (!QFileInfo::exists(tileDir + QLatin1Char('/') + name + QStringLiteral(".mbtiles"))) {
    qCritical("No %s.mbtiles in %s", qPrintable(name), qPrintable(tileDir));
    return {};
  }
  QString stylePath = chartName.isEmpty() ? QStringLiteral(":/styles/osm-basic.json")
                                          : tileDir + QLatin1Char('/') + chartName + QStringLiteral(".style.json");
  // A chart set's style is an outside file: a regular file of bounded size only.
  QByteArray raw;
  if (stylePath.startsWith(QLatin1Char(':'))) {
    QFile file(stylePath);
    if (file.open(QIODevice::ReadOnly)) raw = file.readAll();
  } else if (auto read = navorin::read_file(QFile::encodeName(stylePath).toStdString(),
                                            navorin::maplibre::kStyleFileLimit)) {
    raw = QByteArray::fromStdString(*read);
  } else {
    qCritical("Can't read the style %s: %s", qPrintable(stylePath), read.message().c_str());
    return {};
  }
  if (raw.isEmpty()) {
    qCritical("Can't read the style %s", qPrintable(stylePath));
    return {};
  }
  // The chart set's tile set, style and sprite sheets lie together in the tile folder.
  const std::string data = forward(dataDir).toStdString(), tiles = forward(tileDir).toStdString();
  navorin::maplibre::add_known_folder(data);
  navorin::maplibre::add_known_folder(tiles);
  std::string text = navorin::fill_style_folders(raw.toStdString(), data, tiles, tiles);
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  if (!doc.isObject()) {
    qCritical("Can't read the style %s", qPrintable(stylePath));
    return {};
  }
  QJsonObject style = doc.object();
  if (!hiddenPrefixes.isEmpty()) {
    QJsonArray kept;
    const QJsonArray layers = style.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue& layer : layers) {
      QString id = layer.toObject().value(QStringLiteral("id")).toString();
      bool hidden = std::any_of(hiddenPrefixes.begin(), hiddenPrefixes.end(), [&](const QString& p) { return id.startsWith(p); });
      if (!hidden) kept.append(layer);
    }
    std::printf("style: %lld of %lld layers kept\n", static_cast<long long>(kept.size()), static_cast<long long>(layers.size()));
    style.insert(QStringLiteral("layers"), kept);
  }
  return writeStyle(style, name);
}

PreparedStyle blankStyle(const QString& dataDir) {
  navorin::maplibre::add_known_folder(forward(dataDir).toStdString());
  QJsonObject style{
      {QStringLiteral("version"), 8},
      {QStringLiteral("sources"), QJsonObject()},
      {QStringLiteral("glyphs"), QStringLiteral("file://") + forward(dataDir) + QStringLiteral("/fonts/{fontstack}/{range}.pbf")},
      {QStringLiteral("layers"),
       QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("background")},
                              {QStringLiteral("type"), QStringLiteral("background")},
                              {QStringLiteral("paint"), QJsonObject{{QStringLiteral("background-color"), QStringLiteral("#d3d6d9")}}}}}},
  };
  return writeStyle(style, QStringLiteral("blank"));
}
