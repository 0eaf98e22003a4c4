/*
 * Builds map styles as JSON, adds the world map and wind layers, and writes them, with repainted
 * copies, icons and wind pictures, into a folder private to this process. prepareChartStyle() and
 * blankStyle() are free functions that can run before a ChartStyles object exists, so their
 * messages wait in pendingNotices() until the constructor or prepare() takes them. An empty URL
 * marks a style that couldn't be made. The object's methods cache what they made or read, and
 * reuse it while its inputs, and where needed its files, are unchanged. The world map has to be
 * added before the wind layers, which look for its source.
 */
#include "chart_styles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "alarm_sound.h"
#include "base/base.h"
#include "core_boundary.h"
#include "maplibre/style/style.h"
#include "map_icons.h"
#include "wind_picture.h"

namespace {

QString absoluteForward(const QString& path) { return QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The queue between the free functions and the object: noteForUser() appends,
// takeEarlyStyleNotices() empties it. It has no lock, so both belong on one thread.
QStringList& pendingNotices() {
  static QStringList notices;
  return notices;
}

void noteForUser(const QString& text) { pendingNotices().append(text); }

// Text that isn't a JSON object yields an empty object, without an error.
QJsonObject objectFromText(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The pictures are read back from the same machine at once: quality 90 writes them with little
// compression, several times faster than the default and as exact (PNG keeps every pixel).
QByteArray pngBytes(const QImage& image, int quality = 90) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // An empty result is the failure sign; callers test for it before writing, so no empty picture
  // file is made.
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", quality)) return QByteArray();
  return bytes;
}

// The wind pictures' folder inside the private folder, owner only like its parent.
bool makeWindFolder() {
  // This has to come first: without a style folder windColorsDir() would name a folder directly
  // under the root.
  if (styleFolder().isEmpty()) return false;
  const QString folder = windColorsDir();
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  // The folder is usually there from an earlier call, so mkdir's result doesn't count; what counts
  // is a real folder and not a link to one.
  return QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink();
}

// The clear one-pixel picture: written once per process, shared by every style and object.
QString clearWindPictureUrl() {
  // A failure is kept too: if the first call can't write the picture, the URL stays empty for the
  // life of the process and addWindLayers() adds nothing.
  static const QString url = [] {
    if (!makeWindFolder()) return QString();
    const QString folder = windColorsDir();
    QImage clear(1, 1, QImage::Format_ARGB32);
    clear.fill(0);
    const QString path = folder + QStringLiteral("/none.png");
    const QByteArray png = pngBytes(clear);
    return !png.isEmpty() && writePrivateFile(path, png) ? localFileUrl(path) : QString();
  }();
  return url;
}

}  // namespace

// ---- Files and names ------------------------------------------------------------------------

bool isSafeFileName(const QString& name) {
  // The allowed characters leave out dot and slash, so an accepted name can't climb out of a
  // folder or change a file's suffix when it is joined into a path.
  if (name.isEmpty() || name.size() > 100) return false;
  return std::all_of(name.begin(), name.end(), [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
  });
}

// The names are case-sensitive. repaint() and symbol() put the palette into file names, so this
// test also limits what those paths can hold.
bool isPaletteName(const QString& palette) {
  return palette == QLatin1String("day") || palette == QLatin1String("dusk") || palette == QLatin1String("night");
}

// Returns this process's folder, made on demand, or an empty text when it can't be had; callers
// must test for that before joining a file name. The folder is checked again on each call, so one
// that was removed comes back, though without its files.
QString styleFolder() {
  // Each running copy prepares its styles in a folder of its own, so that two windows (a second
  // screen, the tests) never write the same file at once; folders of copies that ended go.
  const QString base = privateTempFolder();
  if (base.isEmpty()) return QString();
  const QString prefix = QStringLiteral("navorin-styles-");
  static bool swept = false;
  if (!swept) {
    swept = true;
    // Each ended copy leaves some fifty files: they go on a thread of their own, so that the
    // window's start waits for none of them (a start cut short leaves the rest to the next).
    std::thread([base, prefix] {
      // Names that don't end in a positive number are left alone: \"navorin-styles-4711\" is
      // examined as process 4711, \"navorin-styles-old\" is not touched.
      for (const QString& name : QDir(base).entryList({prefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoSymLinks)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
        // Signal 0 delivers nothing and just asks whether the process exists. ESRCH alone means
        // that it has ended; a refusal for lack of rights means that it is still there, so its
        // folder stays.
        if (ok && pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
          QDir(base + QLatin1Char('/') + name).removeRecursively();
      }
    }).detach();
  }
  const QString folder = base + QLatin1Char('/') + prefix + QString::number(::getpid());
  const QByteArray name = QFile::encodeName(folder);
  ::mkdir(name.constData(), 0700);
  struct stat st {};
  // mkdir may have found a folder already there, so type, owner and rights are looked at
  // afterwards. lstat doesn't follow a link, so a link in the folder's place is refused.
  if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return QString();
  return folder;
}

// Encoding turns a space into %20 and a # into %23, which would otherwise begin a fragment.
// Callers go back to a path with QUrl::toLocalFile(), not by cutting off the scheme.
QString localFileUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

QString windColorsDir() { return styleFolder() + QStringLiteral("/navorin-wind-colors"); }

// Writes to a \".part\" file beside the target and renames it into place. Both lie in one folder,
// and so on one file system, where rename swaps the name in one step: a reader sees the old
// content or the new. On failure an existing target keeps its content.
bool writeFileReplacing(const QString& path, const QByteArray& data, mode_t mode, bool durable) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray part = target + ".part";
  ::unlink(part.constData());
  // O_EXCL makes the call fail if something took the name after the unlink, so the bytes go into a
  // file created here. The process's umask can narrow the mode further.
  const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const char* p = data.constData();
  qsizetype left = data.size();
  bool ok = true;
  while (ok && left > 0) {
    // write() may take fewer bytes than offered, so the pointer and the rest move on by n. An
    // interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
    // spinning.
    const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) {
      p += n;
      left -= n;
    }
  }
  // The flush has to come before the rename: otherwise a power cut could leave the new name on
  // content that never reached the disk.
  if (durable) ok = ::fsync(fd) == 0 && ok;
  // close() stands left of && so that it runs after a failed write as well; the other way round
  // the descriptor would leak.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(part.constData(), target.constData()) != 0) {
    ::unlink(part.constData());
    return false;
  }
  if (durable) {
    // Flushing the folder makes the rename itself last through a power cut. Its result is ignored,
    // as the new file is already in place by then.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

// Every file written here is this process's own, in its own folder, made again by the next start:
// replaced atomically, so that the renderer never reads half a file, but not flushed to the
// disk, which costs milliseconds a file (tens on an SD card) on the start's path.
bool writePrivateFile(const QString& path, const QByteArray& data) { return writeFileReplacing(path, data, 0600, false); }

// Gives a file's identity for the caches. A replacement by rename brings another inode, so it
// shows even when size and time agree. A missing file gives the default stamp, with exists left as
// it was set up.
FileStamp FileStamp::of(const QString& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
  s.exists = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

QStringList takeEarlyStyleNotices() {
  QStringList out;
  // The swap empties the queue in the same step, so a notice is handed out once.
  out.swap(pendingNotices());
  return out;
}

// ---- Style files -----------------------------------------------------------------------------

PreparedStyle writeStyleFile(const QJsonObject& style, const QString& name) {
  PreparedStyle out;
  const QString folder = styleFolder();
  // The path is put together even without a folder because the error message below names it; the
  // test that follows keeps it from being written.
  const QString path = (folder.isEmpty() ? QStringLiteral("(no private temporary folder)") : folder) +
                       QStringLiteral("/navorin-style-") + name + QStringLiteral(".json");
  if (folder.isEmpty() || !isSafeFileName(name) ||
      !writePrivateFile(path, QJsonDocument(style).toJson(QJsonDocument::Compact))) {
    qCritical("Can't write %s", path.toLocal8Bit().constData());
    return out;
  }
  out.url = localFileUrl(path);
  out.metadata = style.value(QStringLiteral("metadata")).toObject();
  // The list is read from the style as written, so layers hidden by a prefix are missing here too.
  // A layer without an id or type is listed with an empty text.
  for (const QJsonValue& layer : style.value(QStringLiteral("layers")).toArray()) {
    const QJsonObject l = layer.toObject();
    out.layers.append(QVariantMap{{QStringLiteral("id"), l.value(QStringLiteral("id")).toString()},
                                  {QStringLiteral("type"), l.value(QStringLiteral("type")).toString()}});
  }
  return out;
}

QString copyBasemapFile(const QString& fileName) {
  const QString folder = styleFolder();
  const QString destination = folder + QStringLiteral("/navorin-") + fileName;
  // The map data lie in the program's resources, which are not files on disk; the copy gives the
  // renderer a file URL to read.
  QFile source(QStringLiteral(":/basemap/") + fileName);
  // The folder test comes first, since with an empty folder the destination would lie under the
  // root.
  if (folder.isEmpty() || !source.open(QIODevice::ReadOnly) || !writePrivateFile(destination, source.readAll())) {
    qWarning("Can't write %s: no world map", destination.toLocal8Bit().constData());
    return QString();
  }
  return localFileUrl(destination);
}

namespace {

// The fade of every basemap layer: opaque to zoom 8, gone at zoom 9.
QJsonArray basemapFade() {
  // Between the stops the value runs in a straight line: 0.5 at zoom 8.5. The doubled brackets
  // make the expression the first element of the root array, which at(0) then takes out.
  return QJsonDocument::fromJson(R"([["interpolate", ["linear"], ["zoom"], 8, 1, 9, 0]])").array().at(0).toArray();
}

// The opacity has a different name in each layer type, so the caller passes the one that fits its
// layer.
QJsonObject basemapLayer(const char* text, const char* fadedMember) {
  QJsonObject layer = objectFromText(text);
  QJsonObject paint = layer.value(QStringLiteral("paint")).toObject();
  paint.insert(QLatin1String(fadedMember), basemapFade());
  layer.insert(QStringLiteral("paint"), paint);
  // Matches the end of the fade: from zoom 9 the layer would be invisible, and with this limit it
  // isn't drawn at all.
  layer.insert(QStringLiteral("maxzoom"), 9);
  return layer;
}

// File URLs of the three copies; an empty one means that copying failed.
struct BasemapCopies {
  QString land, places, lakes;
};

// A copy is made once per process, and again only when the file has gone (a cleaner of
// temporary files, say) so the renderer never gets a URL of nothing.
QString refreshed(QString& url, const char* fileName) {
  // This repairs a copy that once existed. A URL that is empty from a failed copy stays empty, so
  // the attempt isn't repeated for each style.
  if (!url.isEmpty() && !QFileInfo::exists(QUrl(url).toLocalFile())) url = copyBasemapFile(QLatin1String(fileName));
  return url;
}

}  // namespace

void addWorldMap(QJsonObject& style) {
  static BasemapCopies copies{copyBasemapFile(QStringLiteral("world-land.geojson")),
                              copyBasemapFile(QStringLiteral("world-places.geojson")),
                              copyBasemapFile(QStringLiteral("world-lakes.geojson"))};
  const QString land = refreshed(copies.land, "world-land.geojson");
  const QString places = refreshed(copies.places, "world-places.geojson");
  const QString lakes = refreshed(copies.lakes, "world-lakes.geojson");
  // Land is the part the world map can't do without, and a style without it is left unchanged.
  // Lakes and places are optional and just leave out their own layers.
  if (land.isEmpty()) return;
  auto geojson = [](const QString& url) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("geojson")}, {QStringLiteral("data"), url}};
  };
  QJsonObject sources = style.value(QStringLiteral("sources")).toObject();
  sources.insert(QStringLiteral("world-land"), geojson(land));
  if (!lakes.isEmpty()) sources.insert(QStringLiteral("world-lakes"), geojson(lakes));
  if (!places.isEmpty()) sources.insert(QStringLiteral("world-places"), geojson(places));
  style.insert(QStringLiteral("sources"), sources);

  // Text layers need a glyph source, so a style without \"glyphs\" gets the shapes but no names.
  const bool glyphs = style.contains(QStringLiteral("glyphs"));
  QJsonArray layers = style.value(QStringLiteral("layers")).toArray();
  // A background layer paints the whole view, so the world map goes above the chart's own when
  // that comes first. [background, depth, symbols] becomes [background, world-sea, world-land,
  // ..., depth, symbols].
  const int p = !layers.isEmpty() && layers.at(0).toObject().value(QStringLiteral("type")).toString() ==
                                         QLatin1String("background") ? 1 : 0;
  layers.insert(p, basemapLayer(R"({"id": "world-sea", "type": "background", "paint": {"background-color": "#a6cbe6"}})",
                                "background-opacity"));
  layers.insert(p + 1, basemapLayer(R"({"id": "world-land", "type": "fill", "source": "world-land",
      "paint": {"fill-color": "#efe2bf", "fill-outline-color": "#b8a77c"}})", "fill-opacity"));
  if (!lakes.isEmpty()) {
    layers.insert(p + 2, basemapLayer(R"({"id": "world-lakes", "type": "fill", "source": "world-lakes",
        "paint": {"fill-color": "#a6cbe6", "fill-outline-color": "#b8a77c"}})", "fill-opacity"));
    if (glyphs)
      layers.insert(p + 3, basemapLayer(R"({"id": "world-lake-names", "type": "symbol", "source": "world-lakes",
          "minzoom": 3, "filter": ["<=", ["get", "scalerank"], 2],
          "layout": {"text-field": ["get", "name"], "text-font": ["Noto Sans Italic"], "text-size": 12,
                     "symbol-sort-key": ["get", "scalerank"]},
          "paint": {"text-color": "#2f5f8a", "text-halo-color": "#d8e8f4", "text-halo-width": 1.2}})", "text-opacity"));
  }
  // With lakes and glyphs this takes p + 3 and pushes the lake names up to p + 4, so the order
  // from below is sea, land, lakes, places, lake names.
  if (!places.isEmpty() && glyphs)
    layers.insert(lakes.isEmpty() ? p + 2 : p + 3, basemapLayer(R"({"id": "world-places", "type": "symbol",
        "source": "world-places", "minzoom": 2,
        "layout": {"text-field": ["get", "name"], "text-font": ["Noto Sans Regular"], "text-size": 12,
                   "symbol-sort-key": ["get", "scalerank"]},
        "paint": {"text-color": "#4f4637", "text-halo-color": "#f4f1ea", "text-halo-width": 1.5}})", "text-opacity"));
  style.insert(QStringLiteral("layers"), layers);
}

// Adds two picture layers that start out clear, so they show nothing until their sources get
// another picture. Call it after addWorldMap(), whose land source the coast line uses.
void addWindLayers(QJsonObject& style) {
  const QString clear = clearWindPictureUrl();
  if (clear.isEmpty()) return;
  // The corners run clockwise from the top left as longitude and latitude, and stop at 85 degrees
  // because web Mercator can't show the poles.
  QJsonObject image{{QStringLiteral("type"), QStringLiteral("image")},
                    {QStringLiteral("url"), clear},
                    {QStringLiteral("coordinates"),
                     QJsonDocument::fromJson("[[-180, 85], [180, 85], [180, -85], [-180, -85]]").array()}};
  QJsonObject sources = style.value(QStringLiteral("sources")).toObject();
  sources.insert(QStringLiteral("wind-colors-a"), image);
  sources.insert(QStringLiteral("wind-colors-b"), image);
  style.insert(QStringLiteral("sources"), sources);

  QJsonArray layers = style.value(QStringLiteral("layers")).toArray();
  int q = -1, firstSymbol = -1;
  for (int i = 0; i < layers.size(); ++i) {
    const QJsonObject l = layers.at(i).toObject();
    // The layer with this id decides the place even when a symbol layer comes before it. In
    // [background, fill, symbol, coalne] the pictures go in at 3; without the last layer they go
    // in at 2, below the symbol.
    if (l.value(QStringLiteral("id")).toString() == QLatin1String("coalne")) {
      q = i;
      break;
    }
    if (firstSymbol < 0 && l.value(QStringLiteral("type")).toString() == QLatin1String("symbol")) firstSymbol = i;
  }
  // With neither layer found, the pictures go on top of the whole style.
  if (q < 0) q = firstSymbol >= 0 ? firstSymbol : static_cast<int>(layers.size());
  auto raster = [](const char* id) {
    return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                       {QStringLiteral("type"), QStringLiteral("raster")},
                       {QStringLiteral("source"), QLatin1String(id)},
                       {QStringLiteral("paint"), QJsonObject{{QStringLiteral("raster-resampling"), QStringLiteral("linear")},
                                                             {QStringLiteral("raster-fade-duration"), 0}}}};
  };
  // Both go in at the same index, so the second insertion ends up underneath: wind-colors-a at q,
  // wind-colors-b at q + 1.
  layers.insert(q, raster("wind-colors-b"));
  layers.insert(q, raster("wind-colors-a"));
  // A layer that names a source the style lacks would be an error, so the coast is added just when
  // the world map is there. At q + 2 it lies directly above both pictures, hidden at first.
  if (sources.contains(QStringLiteral("world-land")))
    layers.insert(q + 2, objectFromText(R"({"id": "wind-coast", "type": "line", "source": "world-land", "maxzoom": 6,
        "layout": {"visibility": "none"}, "paint": {"line-color": "#4d4031", "line-width": 1}})"));
  style.insert(QStringLiteral("layers"), layers);
}

void addTransition(QJsonObject& style) {
  // Zero times make a changed paint value show at once instead of fading in; a transition already
  // in the style is replaced.
  style.insert(QStringLiteral("transition"), QJsonObject{{QStringLiteral("duration"), 0}, {QStringLiteral("delay"), 0}});
}

QString fillFolderPlaceholders(QString text, const QString& dataDir, const QString& tilesDir) {
  // The folders go inside JSON strings: a quote or backslash in a path must not end them.
  auto escaped = [](const QString& folder) {
    // Qt's JSON writer does the escaping: /a/b becomes [\"/a/b\"], 8 characters, and cutting two
    // from each end leaves /a/b. A quote in the folder's name comes out with a backslash before
    // it.
    const QByteArray json = QJsonDocument(QJsonArray{absoluteForward(folder)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(2, json.size() - 4));
  };
  const QString data = escaped(dataDir), tiles = escaped(tilesDir);
  text.replace(QStringLiteral("{DATA_DIR}"), data);
  text.replace(QStringLiteral("{TILES_DIR}"), tiles);
  // The tiles and charts placeholders stand for the same folder.
  text.replace(QStringLiteral("{CHARTS_DIR}"), tiles);
  return text;
}

// Checks the name, the tile file and the style file in that order, then fills in folders, adds
// layers, filters and writes. Every return without a URL has queued a notice for the user as well
// as a log line, so a caller must fetch the notices or the reason is lost.
PreparedStyle prepareChartStyle(const QString& dataDir, const QString& tileDir, const QString& chartName,
                                const QStringList& hiddenPrefixes) {
  const QString tiles = absoluteForward(tileDir);
  // An empty chart name means the street map: its tiles come from puget-sound.mbtiles and its
  // style from the program's resources, while a named chart brings both files from the tiles
  // folder.
  const QString name = chartName.isEmpty() ? QStringLiteral("puget-sound") : chartName;
  const QString shown = chartName.isEmpty() ? QStringLiteral("The street map") : QStringLiteral("The chart ") + name;
  // The name is checked before it is joined into the paths below and into the name of the prepared
  // file.
  if (!isSafeFileName(name)) {
    qWarning("Can't prepare the style %s: a chart name has only letters, digits, _ and -", name.toLocal8Bit().constData());
    noteForUser(QStringLiteral("The chart name \"%1\" isn't a plain name, so it can't be shown.").arg(name));
    return {};
  }
  if (!QFileInfo(tiles + QLatin1Char('/') + name + QStringLiteral(".mbtiles")).isFile()) {
    qWarning("No %s.mbtiles in %s", name.toLocal8Bit().constData(), tiles.toLocal8Bit().constData());
    noteForUser(shown + QStringLiteral(" can't be shown: its tile file is missing."));
    return {};
  }
  const QString stylePath = chartName.isEmpty() ? QStringLiteral(":/styles/osm-basic.json")
                                                : tiles + QLatin1Char('/') + name + QStringLiteral(".style.json");
  // A chart set's style is an outside file: a regular file of bounded size only.
  QByteArray raw;
  // A flag and not raw.isEmpty(), so that an empty file counts as read and is reported as a
  // damaged style, not as an unreadable one.
  bool read = false;
  if (stylePath.startsWith(QLatin1Char(':'))) {
    QFile file(stylePath);
    read = file.open(QIODevice::ReadOnly);
    if (read) raw = file.readAll();
  } else if (auto bytes = navorin::read_file(QFile::encodeName(stylePath).toStdString(),
                                             navorin::maplibre::kStyleFileLimit)) {
    raw = QByteArray::fromStdString(*bytes);
    read = true;
  } else {
    qWarning("%s", bytes.message().c_str());
  }
  if (!read) {
    qWarning("Can't read the style %s", stylePath.toLocal8Bit().constData());
    noteForUser(shown + QStringLiteral(" can't be shown: its style file can't be read."));
    return {};
  }
  // The renderer reads the style's files from these folders only (and the style's own).
  navorin::maplibre::add_known_folder(QFile::encodeName(absoluteForward(dataDir)).toStdString());
  navorin::maplibre::add_known_folder(QFile::encodeName(tiles).toStdString());
  // The placeholders are filled in the text before parsing, so they work anywhere in the style,
  // also inside a longer URL.
  const QString text = fillFolderPlaceholders(QString::fromUtf8(raw), dataDir, tiles);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (!doc.isObject()) {
    qWarning("The style %s isn't a JSON object: %s", stylePath.toLocal8Bit().constData(),
             error.error == QJsonParseError::NoError ? "another kind of value" : error.errorString().toLocal8Bit().constData());
    noteForUser(shown + QStringLiteral("'s style file is damaged; only the world map is shown."));
  }
  QJsonObject style = doc.object();
  // The prepared file lies in the private folder; the renderer may read what it names in these.
  navorin::maplibre::add_known_folder(QFile::encodeName(absoluteForward(dataDir)).toStdString());
  navorin::maplibre::add_known_folder(QFile::encodeName(tiles).toStdString());
  // The street map goes without the world map, and so without the coast line in addWindLayers().
  if (!chartName.isEmpty()) addWorldMap(style);
  addWindLayers(style);
  addTransition(style);
  // Filtering comes last so that it reaches the added layers too: the prefix \"wind\" takes out
  // wind-colors-a, wind-colors-b and wind-coast. The sources stay in the style.
  if (!hiddenPrefixes.isEmpty()) {
    QJsonArray kept;
    const QJsonArray layers = style.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue& layer : layers) {
      const QString id = layer.toObject().value(QStringLiteral("id")).toString();
      if (std::none_of(hiddenPrefixes.begin(), hiddenPrefixes.end(), [&](const QString& p) { return id.startsWith(p); }))
        kept.append(layer);
    }
    std::printf("style: %lld of %lld layers kept\n", static_cast<long long>(kept.size()),
                static_cast<long long>(layers.size()));
    std::fflush(stdout);
    style.insert(QStringLiteral("layers"), kept);
  }
  PreparedStyle out = writeStyleFile(style, name);
  if (out.url.isEmpty()) noteForUser(shown + QStringLiteral(" can't be shown: its style couldn't be written."));
  return out;
}

PreparedStyle blankStyle(const QString& dataDir) {
  navorin::maplibre::add_known_folder(QFile::encodeName(absoluteForward(dataDir)).toStdString());
  QJsonObject style = objectFromText(
      R"({"version": 8, "sources": {}, "layers": [{"id": "background", "type": "background",
          "paint": {"background-color": "#d3d6d9"}}]})");
  // This has to be set before addWorldMap(), which adds its names only to a style with \"glyphs\".
  // The braces are filled in by the renderer for the font and character range it needs.
  style.insert(QStringLiteral("glyphs"),
               QStringLiteral("file://") + absoluteForward(dataDir) + QStringLiteral("/fonts/{fontstack}/{range}.pbf"));
  navorin::maplibre::add_known_folder(QFile::encodeName(absoluteForward(dataDir)).toStdString());
  addWorldMap(style);
  addWindLayers(style);
  addTransition(style);
  PreparedStyle out = writeStyleFile(style, QStringLiteral("blank"));
  if (out.url.isEmpty()) noteForUser(QStringLiteral("The world map can't be shown: its style couldn't be written."));
  return out;
}

// ---- The object --------------------------------------------------------------------------------

ChartStyles::ChartStyles(const QString& dataDir, const QString& chartsDir, QObject* parent)
    : QObject(parent), dataDir_(dataDir), chartsDir_(chartsDir) {
  // Messages from styles prepared before this object existed. Nothing can be connected to the
  // signal yet, so the text is kept in notice_ for whoever asks later.
  for (const QString& text : takeEarlyStyleNotices()) tell(text);
}

void ChartStyles::tell(const QString& text) {
  notice_ = text;
  // The number grows even when the same text comes twice, so a repeated notice can be told from an
  // old one.
  ++noticeSeq_;
  emit noticeChanged();
}

QVariantMap ChartStyles::prepare(const QString& name) {
  const PreparedStyle prepared = prepareChartStyle(dataDir_, chartsDir_, name, {});
  // The queue is emptied before the test for failure, because the notices matter most when there
  // is no URL to return.
  for (const QString& text : takeEarlyStyleNotices()) tell(text);
  if (prepared.url.isEmpty()) return {};
  // A member missing from the metadata becomes an invalid QVariant, which differs from one that is
  // present but zero or empty.
  auto member = [&](const char* key) {
    const QJsonValue v = prepared.metadata.value(QLatin1String(key));
    return v.isUndefined() ? QVariant() : v.toVariant();
  };
  return {{QStringLiteral("url"), prepared.url},
          {QStringLiteral("contours"), member("navorin:contours")},
          {QStringLiteral("bounds"), member("navorin:bounds")},
          {QStringLiteral("format"), member("navorin:format")},
          {QStringLiteral("layers"), prepared.layers}};
}

// Alpha is set aside, as the palette works on the three colour parts only, and is put back in
// front afterwards: an alpha of 128 gives \"#80\" and six digits, an opaque colour plain
// \"#rrggbb\".
QString ChartStyles::colour(const QColor& day, const QString& palette, bool keep) {
  const std::uint32_t rgb = static_cast<std::uint32_t>(day.rgb()) & 0xffffffu;
  const QByteArray name = palette.toUtf8();
  const std::uint32_t out = navorin::boundary::palette_rgb(rgb, std::string_view(name.constData(), name.size()), keep);
  const int alpha = day.alpha();
  if (alpha == 255) return QString::asprintf("#%06x", out & 0xffffffu);
  return QString::asprintf("#%02x%06x", alpha, out & 0xffffffu);
}

// The same split and rejoining of alpha as in colour(), with the core's vivid conversion in
// between.
QString ChartStyles::vividColour(const QColor& day, const QString& palette) {
  const std::uint32_t rgb = static_cast<std::uint32_t>(day.rgb()) & 0xffffffu;
  const QByteArray name = palette.toUtf8();
  const std::uint32_t out = navorin::boundary::palette_rgb_vivid(rgb, std::string_view(name.constData(), name.size()));
  const int alpha = day.alpha();
  if (alpha == 255) return QString::asprintf("#%06x", out & 0xffffffu);
  return QString::asprintf("#%02x%06x", alpha, out & 0xffffffu);
}

// Makes a dusk or night copy of a prepared style and returns its URL. The result can be used even
// after a failure, when it is an earlier copy or the day style itself. An empty URL and the day
// palette come back unchanged.
QString ChartStyles::repaint(const QString& url, const QString& palette) {
  if (url.isEmpty() || palette == QLatin1String("day")) return url;
  // The parts are joined by a space, which an encoded URL doesn't contain, so two different pairs
  // can't give one key.
  const QString key = url + QLatin1Char(' ') + palette;
  const auto cached = repaintCache_.constFind(key);
  const QString earlier = cached == repaintCache_.constEnd() ? QString() : cached->url;
  // On failure the map keeps the colours it can: an earlier repaint of this style, else day
  // colours; either way the user is told.
  auto fail = [&](const QString& why) {
    // Day returned at the top, and fail() is first called after the palette check, so dusk is the
    // one name left here.
    const QString what = palette == QLatin1String("night") ? QStringLiteral("Night") : QStringLiteral("Dusk");
    tell(earlier.isEmpty() ? what + QStringLiteral(" colours couldn't be made for the map (") + why +
                                 QStringLiteral("); it is shown in day colours.")
                           : what + QStringLiteral(" colours couldn't be made again for the map (") + why +
                                 QStringLiteral("); the colours made earlier are shown."));
    return earlier.isEmpty() ? url : earlier;
  };
  if (!isPaletteName(palette)) {
    qWarning("Can't repaint %s: \"%s\" isn't a palette", url.toLocal8Bit().constData(), palette.toLocal8Bit().constData());
    return url;
  }
  const QUrl address(url);
  if (!address.isLocalFile()) {
    qWarning("Can't repaint %s: not a local file", url.toLocal8Bit().constData());
    return fail(QStringLiteral("its style isn't a local file"));
  }
  const QString path = address.toLocalFile();
  // Stamp before reading: a change after this point shows up as a new stamp next time.
  const FileStamp stamp = FileStamp::of(path);
  // An earlier copy is reused if the day style is unchanged and the copy is still on disk; a copy
  // removed in between is made again.
  if (cached != repaintCache_.constEnd() && stamp.exists && cached->source == stamp &&
      QFileInfo::exists(QUrl(cached->url).toLocalFile()))
    return cached->url;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Can't read %s for the %s colours", path.toLocal8Bit().constData(), palette.toLocal8Bit().constData());
    return fail(QStringLiteral("its style file can't be read"));
  }
  QByteArray text = file.readAll();
  file.close();

  // The palette's own sprite sheet, when the chart set has one.
  QJsonDocument doc = QJsonDocument::fromJson(text);
  // A text that isn't an object skips the sprite step and goes on as it is to palette_style(),
  // whose error is caught below.
  if (doc.isObject()) {
    QJsonObject style = doc.object();
    const QString sprite = style.value(QStringLiteral("sprite")).toString();
    if (sprite.endsWith(QLatin1String("-sprite-day"))) {
      // Cutting \"day\" off the end leaves the hyphen: \"harbor-sprite-day\" becomes
      // \"harbor-sprite-night\".
      const QString swapped = sprite.left(sprite.size() - 3) + palette;
      const QUrl spriteUrl(swapped);
      const QString sheet = spriteUrl.isLocalFile() ? spriteUrl.toLocalFile() : QString();
      // Both the index and the picture must be there, since a sheet with one of them is of no use.
      // A sprite that isn't a local file can't be looked up here and is swapped unchecked.
      if (!sheet.isEmpty() && !(QFileInfo::exists(sheet + QStringLiteral(".json")) && QFileInfo::exists(sheet + QStringLiteral(".png")))) {
        qWarning("No %s sprite sheet %s; the day symbols are kept", palette.toLocal8Bit().constData(),
                 sheet.toLocal8Bit().constData());
        // A missing sheet doesn't end the repaint: the user is told, and the other colours still
        // change.
        tell(QStringLiteral("The chart's %1 symbols are missing; its symbols are shown in day colours.").arg(palette));
      } else {
        style.insert(QStringLiteral("sprite"), swapped);
        text = QJsonDocument(style).toJson(QJsonDocument::Compact);
      }
    }
  }

  std::string recoloured;
  try {
    const QByteArray name = palette.toUtf8();
    recoloured = navorin::boundary::palette_style(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                                   std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
  } catch (const navorin::boundary::BoundaryError& e) {
    qWarning("Can't repaint %s: %s", path.toLocal8Bit().constData(), e.what());
    return fail(QStringLiteral("its style file is damaged"));
  }

  // The copy goes into the private folder whatever folder the day file is in; only the final
  // ".json" of its name gives way to the palette.
  QString base = QFileInfo(path).fileName();
  // \"navorin-style-harbor.json\" with night becomes \"navorin-style-harbor-night.json\", so the
  // day file and both repaints lie side by side.
  if (base.endsWith(QLatin1String(".json"))) base.chop(5);
  const QString folder = styleFolder();
  const QString target = folder + QLatin1Char('/') + base + QLatin1Char('-') + palette + QStringLiteral(".json");
  if (folder.isEmpty() || !writePrivateFile(target, QByteArray::fromStdString(recoloured))) {
    qWarning("Can't write %s", target.toLocal8Bit().constData());
    return fail(QStringLiteral("no file could be written"));
  }
  const QString made = localFileUrl(target);
  // Stored on success only, with the stamp taken before reading. After a failure the older entry
  // stays, and fail() can offer it again.
  repaintCache_.insert(key, {made, stamp});
  return made;
}

// ---- Icons ---------------------------------------------------------------------------------------

namespace {

QString saveIcon(const QImage& image, const QString& name) {
  const QString folder = styleFolder();
  // The name becomes part of a file name, so it must pass the plain-name rule; a refused one gives
  // an empty path, like a failed write.
  if (folder.isEmpty() || !isSafeFileName(name)) return QString();
  const QString path = folder + QStringLiteral("/navorin-") + name + QStringLiteral(".png");
  const QByteArray png = pngBytes(image);
  return !png.isEmpty() && writePrivateFile(path, png) ? path : QString();
}

}  // namespace

QString ChartStyles::icon(const QStringList& drawnFrom, const QString& name, const std::function<QImage()>& draw) {
  // Each chart view asks for the same icons: a file whose last picture was drawn from the same
  // things is that picture still, unless something took the file away.
  const QString key = drawnFrom.join(QChar(0x1f));
  // One entry per name: asking for the same name with other colours draws again and replaces the
  // file. Views that show different pictures at the same time therefore need different names.
  auto made = iconCache_.constFind(name);
  if (made != iconCache_.constEnd() && made->key == key && QFileInfo::exists(made->path)) return made->path;
  // draw() runs here only, so a cache hit costs no painting.
  const QString path = saveIcon(draw(), name);
  if (path.isEmpty())
    iconCache_.remove(name);
  else
    iconCache_.insert(name, {key, path});
  return path;
}

namespace {
// The text includes alpha, so colours that differ in transparency alone still give different keys.
QString ink(const QColor& c) { return c.name(QColor::HexArgb); }
}  // namespace

// The list must hold every value the drawing depends on; one left out would let an old picture
// pass for the new one. Its first word keeps two kinds of icon with equal colours apart. The
// methods below follow the same rule.
QString ChartStyles::boatIcon(const QColor& fill, const QColor& outline, const QString& name) {
  return icon({QStringLiteral("boat"), ink(fill), ink(outline)}, name, [&] { return mapicons::boat(fill, outline); });
}
QString ChartStyles::shipIcon(const QColor& fill, const QColor& outline, const QString& name, bool lost) {
  return icon({QStringLiteral("ship"), ink(fill), ink(outline), QString::number(lost)}, name,
              [&] { return mapicons::ship(fill, outline, lost); });
}
QString ChartStyles::beaconIcon(const QColor& ink_, const QColor& outline, const QString& name) {
  return icon({QStringLiteral("beacon"), ink(ink_), ink(outline)}, name, [&] { return mapicons::beacon(ink_, outline); });
}
QString ChartStyles::markerIcon(const QString& kind, const QColor& fill, const QColor& ink_, const QColor& outline,
                                const QString& name) {
  return icon({QStringLiteral("marker"), kind, ink(fill), ink(ink_), ink(outline)}, name,
              [&] { return mapicons::marker(kind, fill, ink_, outline); });
}
QString ChartStyles::atonIcon(const QString& symbol, const QColor& magenta, const QColor& outline, const QString& name) {
  return icon({QStringLiteral("aton"), symbol, ink(magenta), ink(outline)}, name,
              [&] { return mapicons::aton(symbol, magenta, outline); });
}
QString ChartStyles::currentIcon(const QColor& fill, const QColor& outline, const QString& name, int length) {
  return icon({QStringLiteral("current"), ink(fill), ink(outline), QString::number(length)}, name,
              [&] { return mapicons::current(fill, outline, length); });
}
QString ChartStyles::currentMarkIcon(const QColor& colour, const QString& name, bool forward) {
  return icon({QStringLiteral("current-mark"), ink(colour), QString::number(forward)}, name,
              [&] { return mapicons::currentMark(colour, forward); });
}
QString ChartStyles::currentSlackIcon(const QColor& fill, const QColor& outline, const QString& name, int length) {
  return icon({QStringLiteral("current-slack"), ink(fill), ink(outline), QString::number(length)}, name,
              [&] { return mapicons::currentSlack(fill, outline, length); });
}
// Knots and hemisphere are part of the key, so a name used again for another wind is redrawn.
QString ChartStyles::windBarbIcon(const QColor& ink_, const QColor& halo, const QString& name, int knots, bool south) {
  return icon({QStringLiteral("wind-barb"), ink(ink_), ink(halo), QString::number(knots), QString::number(south)}, name,
              [&] { return mapicons::windBarb(ink_, halo, knots, south); });
}
QString ChartStyles::windArrowIcon(const QColor& ink_, const QColor& halo, const QString& name) {
  return icon({QStringLiteral("wind-arrow"), ink(ink_), ink(halo)}, name, [&] { return mapicons::windArrow(ink_, halo); });
}

// ---- Wind colours ---------------------------------------------------------------------------------

namespace {

std::uint32_t keptColour(std::uint32_t rgb, const QString& palette) {
  // Day colours are the source of the other palettes and need no conversion.
  if (palette == QLatin1String("day")) return rgb;
  const QByteArray name = palette.toUtf8();
  return navorin::boundary::palette_rgb(rgb, std::string_view(name.constData(), static_cast<std::size_t>(name.size())), true);
}

}  // namespace

QString ChartStyles::windColorsNone() { return clearWindPictureUrl(); }

QStringList ChartStyles::windScale(const QString& palette) {
  QStringList out;
  // Uses the same converted colours as windColors(), but opaque, so a scale drawn from them has
  // the hues of the map.
  for (std::uint32_t rgb : windDayColours()) out.append(QString::asprintf("#%06x", keptColour(rgb, palette) & 0xffffffu));
  return out;
}

QString ChartStyles::windColors(const QByteArray& speeds, int cols, int rows, const QString& palette, double knotsPerBand) {
  // Each grid point takes two bytes, so a 10 by 5 grid needs exactly 100. The product is formed in
  // qsizetype because cols times rows could overflow an int, and !(x > 0) also turns away NaN. Bad
  // input gives the clear picture, which shows nothing.
  if (cols <= 0 || rows <= 0 || !(knotsPerBand > 0) || speeds.size() != static_cast<qsizetype>(cols) * rows * 2)
    return windColorsNone();
  auto bands = windColorCache_.find(palette);
  if (bands == windColorCache_.end()) {
    QVector<std::uint32_t> list;
    // 0xc8 is an alpha of 200 out of 255, about 78 %, so the chart shows through. The list is
    // worked out once for a palette and then reused.
    for (std::uint32_t rgb : windDayColours()) list.append(0xc8000000u | (keptColour(rgb, palette) & 0xffffffu));
    bands = windColorCache_.insert(palette, list);
  }
  const QImage picture = windPicture(speeds, cols, rows, *bands, knotsPerBand);
  if (picture.isNull()) return windColorsNone();
  if (!makeWindFolder()) return windColorsNone();
  const QString folder = windColorsDir();
  // A new number for each picture gives a new URL, so a picture isn't mistaken for the one before.
  // Number 5 removes wind-2.png and leaves 3 and 4, which the map may still be reading.
  const int n = ++windPictureCount_;
  QFile::remove(folder + QStringLiteral("/wind-%1.png").arg(n - 3));
  const QString path = folder + QStringLiteral("/wind-%1.png").arg(n);
  const QByteArray png = pngBytes(picture);
  if (png.isEmpty() || !writePrivateFile(path, png)) return windColorsNone();
  return localFileUrl(path);
}

// ---- Chart symbols ---------------------------------------------------------------------------------

QVariantMap ChartStyles::symbol(const QString& chartset, const QString& key, const QString& palette) {
  // Chart set and palette are joined into a path below, so both are checked first; a refusal gives
  // an empty map.
  if (chartset.isEmpty() || key.isEmpty() || !isSafeFileName(chartset) || !isPaletteName(palette)) return {};
  const QString base = chartsDir_ + QLatin1Char('/') + chartset + QStringLiteral("-sprite-") + palette + QStringLiteral("@2x");
  const QString indexPath = base + QStringLiteral(".json");
  // A sheet written after the first look (or rewritten) is read again.
  const FileStamp stamp = FileStamp::of(indexPath);
  auto cached = symbolCache_.find(indexPath);
  // A missing file is remembered as well, as an empty index with the stamp of a missing file. When
  // the sheet appears the stamp changes and it is read.
  if (cached == symbolCache_.end() || !(cached->source == stamp)) {
    QJsonObject index;
    QFile file(indexPath);
    if (file.open(QIODevice::ReadOnly)) index = QJsonDocument::fromJson(file.readAll()).object();
    cached = symbolCache_.insert(indexPath, {index, stamp});
  }
  const QJsonObject entry = cached->index.value(key).toObject();
  if (entry.isEmpty()) return {};
  auto whole = [&](const char* member) {
    const QJsonValue v = entry.value(QLatin1String(member));
    // A missing, non-numeric or infinite member reads as 0. The clamp matters because converting a
    // double outside int's range is undefined; a value of 1e12 becomes 1000000000.
    return v.isDouble() && std::isfinite(v.toDouble()) ? static_cast<int>(std::clamp(v.toDouble(), -1e9, 1e9)) : 0;
  };
  return {{QStringLiteral("url"), QUrl::fromLocalFile(base + QStringLiteral(".png")).toString()},
          {QStringLiteral("x"), whole("x")},
          {QStringLiteral("y"), whole("y")},
          {QStringLiteral("width"), whole("width")},
          {QStringLiteral("height"), whole("height")}};
}
