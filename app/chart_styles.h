// The chart styling front end's first seam: the object handed to the window and the style
// preparation the program entry needs. The recolouring, icon and wind-raster services come
// with the chart page.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct PreparedStyle {
  QString url;            // "file://..." of the written style; empty when it could not be made
  QJsonObject metadata;   // the style's "metadata" member
  QVariantList layers;    // {"id", "type"} per kept layer
};

PreparedStyle prepareChartStyle(const QString& dataDir, const QString& tileDir, const QString& chartName,
                                const QStringList& hiddenPrefixes);
PreparedStyle blankStyle(const QString& dataDir);

class ChartStyles : public QObject {
  Q_OBJECT

 public:
  ChartStyles(const QString& dataDir, const QString& chartsDir, QObject* parent = nullptr);
  const QString& dataDir() const { return data_dir_; }
  const QString& chartsDir() const { return charts_dir_; }

 private:
  QString data_dir_;
  QString charts_dir_;
};
