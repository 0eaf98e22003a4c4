// The front end's style object: it turns style documents into files the map renderer loads
// (folders filled in, world basemap and wind layers added, palette copies), paints the map
// icons and wind pictures, and looks up chart symbols. Everything runs on the GUI thread.
//
// Every file goes into the user's private temporary folder (privateTempFolder: 0700, owned
// by the user). Names that become part of a file name are checked (letters, digits, "_"
// and "-" only) and palettes are one of "day", "dusk" and "night". Files are written
// atomically, so the renderer never reads half a file.
#pragma once

#include <sys/types.h>

#include <QColor>
#include <QImage>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <cstdint>
#include <functional>

struct PreparedStyle {
  QString url;           // "file://..." of the written style; empty when it could not be made
  QJsonObject metadata;  // the style's "metadata" member
  QVariantList layers;   // {"id", "type"} per layer, in drawing order
};

// ---- Files and names shared by the operations ------------------------------------------

// A name that may become part of a file name: 1 to 100 of [A-Za-z0-9_-].
bool isSafeFileName(const QString& name);
// "day", "dusk" or "night", exactly.
bool isPaletteName(const QString& palette);
// The folder every file of the style object lives in: this process's own folder inside the
// private runtime folder ("navorin-styles-<pid>"); empty when there is no private one.
QString styleFolder();
// The URL of a local file, encoded as the renderer expects ("file:///…").
QString localFileUrl(const QString& path);
// styleFolder() + "/navorin-wind-colors"; not created here.
QString windColorsDir();
// Writes data to path atomically through "<path>.part" (made anew, never through a link left
// there), which then takes the name: the file is whole or not there, and a link at path is
// replaced, not followed. durable: the file and its folder are flushed to the disk too.
bool writeFileReplacing(const QString& path, const QByteArray& data, mode_t mode, bool durable);
// Writes data to path atomically (private file); false when it could not be written.
bool writePrivateFile(const QString& path, const QByteArray& data);

// Identity of a file's contents as far as the file system tells it: a rewrite (atomic or in
// place) changes the inode, size or modification time.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t mtimeNs = 0;
  bool exists = false;
  static FileStamp of(const QString& path);
  bool operator==(const FileStamp&) const = default;
};

// ---- Style preparation -----------------------------------------------------------------

PreparedStyle writeStyleFile(const QJsonObject& style, const QString& name);
QString copyBasemapFile(const QString& fileName);
void addWorldMap(QJsonObject& style);
void addWindLayers(QJsonObject& style);
void addTransition(QJsonObject& style);
// Text with "{DATA_DIR}", "{TILES_DIR}" and "{CHARTS_DIR}" filled in, each folder made
// absolute and JSON-escaped.
QString fillFolderPlaceholders(QString text, const QString& dataDir, const QString& tilesDir);

PreparedStyle prepareChartStyle(const QString& dataDir, const QString& tileDir, const QString& chartName,
                                const QStringList& hiddenPrefixes);
PreparedStyle blankStyle(const QString& dataDir);

// Failures of the free operations before the style object exists; the object shows them.
QStringList takeEarlyStyleNotices();

// ---- The object --------------------------------------------------------------------------

class ChartStyles : public QObject {
  Q_OBJECT
  // The latest failure to prepare or repaint a style, for the user; noticeSeq counts them.
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  Q_PROPERTY(int noticeSeq READ noticeSeq NOTIFY noticeChanged)

 public:
  ChartStyles(const QString& dataDir, const QString& chartsDir, QObject* parent = nullptr);
  const QString& dataDir() const { return dataDir_; }
  const QString& chartsDir() const { return chartsDir_; }
  const QString& notice() const { return notice_; }
  int noticeSeq() const { return noticeSeq_; }

  Q_INVOKABLE QVariantMap prepare(const QString& name);
  Q_INVOKABLE QString colour(const QColor& day, const QString& palette, bool keep);
  // The vivid role: the own ship's outline, alarming ships, the selected ship's ring and the
  // route's casing keep a clear contrast against dark water at night.
  Q_INVOKABLE QString vividColour(const QColor& day, const QString& palette);
  Q_INVOKABLE QString repaint(const QString& url, const QString& palette);
  Q_INVOKABLE QString boatIcon(const QColor& fill, const QColor& outline, const QString& name);
  Q_INVOKABLE QString shipIcon(const QColor& fill, const QColor& outline, const QString& name, bool lost);
  Q_INVOKABLE QString beaconIcon(const QColor& ink, const QColor& outline, const QString& name);
  Q_INVOKABLE QString markerIcon(const QString& kind, const QColor& fill, const QColor& ink, const QColor& outline,
                                 const QString& name);
  Q_INVOKABLE QString atonIcon(const QString& symbol, const QColor& magenta, const QColor& outline, const QString& name);
  Q_INVOKABLE QString currentIcon(const QColor& fill, const QColor& outline, const QString& name, int length);
  Q_INVOKABLE QString currentMarkIcon(const QColor& colour, const QString& name, bool forward);
  Q_INVOKABLE QString currentSlackIcon(const QColor& fill, const QColor& outline, const QString& name, int length);
  Q_INVOKABLE QString windBarbIcon(const QColor& ink, const QColor& halo, const QString& name, int knots, bool south);
  Q_INVOKABLE QString windArrowIcon(const QColor& ink, const QColor& halo, const QString& name);
  Q_INVOKABLE QString windColors(const QByteArray& speeds, int cols, int rows, const QString& palette,
                                 double knotsPerBand);
  Q_INVOKABLE QString windColorsNone();
  Q_INVOKABLE QStringList windScale(const QString& palette);
  Q_INVOKABLE QVariantMap symbol(const QString& chartset, const QString& key, const QString& palette);

 signals:
  void noticeChanged();

 private:
  struct Repainted {
    QString url;
    FileStamp source;
  };
  struct SymbolIndex {
    QJsonObject index;
    FileStamp source;
  };
  void tell(const QString& text);
  // The icon file of name, drawn (and written) only when its last picture came from other things.
  QString icon(const QStringList& drawnFrom, const QString& name, const std::function<QImage()>& draw);
  struct Icon {
    QString key, path;
  };

  QString dataDir_;
  QString chartsDir_;
  QHash<QString, Repainted> repaintCache_;
  QHash<QString, SymbolIndex> symbolCache_;
  QHash<QString, QVector<std::uint32_t>> windColorCache_;
  QHash<QString, Icon> iconCache_;
  int windPictureCount_ = 0;
  QString notice_;
  int noticeSeq_ = 0;
};
