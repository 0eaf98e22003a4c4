/*
 * Defines the command line and turns option texts into checked values, folders and start choices.
 * needsNoDisplay() parses the arguments with the table from navorinOptions() and runs
 * optionValueError() on the result, so the choice of platform and the printed error rest on the
 * same rules. The other readers are plain functions of their arguments that keep no state, and
 * apart from makePrivateFolder() nothing here changes the disk. Malformed input comes back as an
 * empty optional, a fallback number or an error text, not as an exception.
 */
#include "app_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cerrno>
#include <sys/stat.h>

QList<QCommandLineOption> navorinOptions() {
  using O = QCommandLineOption;
  // Options with a fourth text have that as their default, so value() gives it even when the
  // option is absent. \"page\" has none, and startPageFrom() relies on its empty value to tell
  // that it wasn't given.
  return {
      O(QStringLiteral("import"), QStringLiteral("Test: read a GPX file to import at start (with --page storage)."), QStringLiteral("file")),
      O(QStringLiteral("grab"),
        QStringLiteral("Ask the copy already running to save what it shows to <file>, then quit (on a kiosk, run with QT_QPA_PLATFORM=offscreen)."),
        QStringLiteral("file")),
      O(QStringLiteral("fullscreen"), QStringLiteral("Test: start full screen (a run with --size or --screenshot doesn't keep the saved choice).")),
      O(QStringLiteral("new-instance"), QStringLiteral("Test: start even when the app is already running with the same settings.")),
      O(QStringLiteral("tap"), QStringLiteral("Test: tap the window at x,y (logical pixels), 5 s after start."), QStringLiteral("x,y")),
      O(QStringLiteral("tap-after"), QStringLiteral("Seconds before --tap (default 5)."), QStringLiteral("s"), QStringLiteral("5")),
      O(QStringLiteral("size"), QStringLiteral("Test: window size WxH, e.g. 800x480 (not on eglfs)."), QStringLiteral("WxH")),
      O(QStringLiteral("page"), QStringLiteral("Test: start on a page, e.g. settings/units."), QStringLiteral("page")),
      O(QStringLiteral("charts-get"), QStringLiteral("Test: press \"Get charts\" at start (with --open-charts).")),
      O(QStringLiteral("screenshot-after"), QStringLiteral("Seconds before --screenshot is taken (default 8)."), QStringLiteral("s"), QStringLiteral("8")),
      O(QStringLiteral("open-charts"), QStringLiteral("Test: open the chart manager at start.")),
      O(QStringLiteral("data"), QStringLiteral("Folder with the map data."), QStringLiteral("dir")),
      O(QStringLiteral("charts"), QStringLiteral("Folder for the chart manager's charts."), QStringLiteral("dir")),
      O(QStringLiteral("chart"), QStringLiteral("Show the compiled ENC chart <name> from the data folder."), QStringLiteral("name")),
      O(QStringLiteral("nmea"), QStringLiteral("Test: also read NMEA 0183 from a TCP source, host:port."), QStringLiteral("host:port")),
      O(QStringLiteral("bench"), QStringLiteral("Pan and zoom continuously and print frames per second.")),
      O(QStringLiteral("bench-mode"),
        QStringLiteral("What --bench does: 'panzoom' (default), 'pan' (fixed zoom, like following own ship), 'drag' (strokes of a finger across the map, through the real input path) or 'still' (the map stays: the frames printed are those drawn for nothing moving)."),
        QStringLiteral("mode"), QStringLiteral("panzoom")),
      O(QStringLiteral("hide"), QStringLiteral("Comma-separated style layer id prefixes to leave out."), QStringLiteral("prefixes")),
      O(QStringLiteral("screenshot"), QStringLiteral("Save what is drawn after a few seconds to <file>, then quit."), QStringLiteral("file")),
      O(QStringLiteral("settings"), QStringLiteral("Settings file (default: settings.db in the app's data location)."), QStringLiteral("file")),
      O(QStringLiteral("set"), QStringLiteral("Test: change a setting at start, e.g. units.depth=feet (repeatable)."), QStringLiteral("key=value")),
      O(QStringLiteral("safety-change"), QStringLiteral("Test: change the safety depth to <m> 4 s after start, like the +/- buttons."), QStringLiteral("m")),
      O(QStringLiteral("palette-change"), QStringLiteral("Test: switch the colors to <palette> (day, dusk, night) 4 s after start."), QStringLiteral("palette")),
      O(QStringLiteral("view"), QStringLiteral("Start the map at lat,lon,zoom (e.g. 47.68,-122.41,14)."), QStringLiteral("lat,lon,zoom")),
      O(QStringLiteral("turn"), QStringLiteral("Test: turn the picture by 0, 90, 180 or 270 degrees instead of following the device."), QStringLiteral("degrees")),
      O(QStringLiteral("keyboard"), QStringLiteral("Test: show the on-screen keyboard for text fields, as on a touch screen.")),
      O(QStringLiteral("drag"), QStringLiteral("Test: drag from x1,y1 to x2,y2 (logical pixels), at --drag-after."), QStringLiteral("x1,y1,x2,y2")),
      O(QStringLiteral("drag-after"), QStringLiteral("Seconds before --drag and --wheel (default: --tap-after)."), QStringLiteral("s")),
      O(QStringLiteral("wheel"), QStringLiteral("Test: turn the mouse wheel one notch away (zoom in) at x,y (logical pixels), at --drag-after."), QStringLiteral("x,y")),
      O(QStringLiteral("touch-targets"),
        QStringLiteral("Test: five numbered crosshairs to tap, for calibrating a touch screen; each tap is marked and printed (with --turn 0, in the screen's own pixels).")),
      O(QStringLiteral("in-app-files"),
        QStringLiteral("Test: import and export through the app's own list of places (USB drives, this device), as on the Pi, instead of the system's dialogs.")),
      O(QStringLiteral("on-screen"),
        QStringLiteral("Test: open on the monitor that has desktop point x,y, without taking the focus (so a test window keeps to one screen, out of the way)."),
        QStringLiteral("x,y")),
      O(QStringLiteral("time-shift"), QStringLiteral("Test: move the timeline <hours> ahead, 6 s after start (tiles that follow it)."), QStringLiteral("hours")),
  };
}

// An empty environment text counts as unset. The chosen folder is returned as given, so a relative
// one stays relative, unlike in chartsFolderFrom().
QString dataFolderFrom(const QString& option, const QString& environment, const QString& executableDir) {
  if (!option.isEmpty()) return option;
  if (!environment.isEmpty()) return environment;
  return executableDir + QStringLiteral("/data");
}

bool needsNoDisplay(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOptions(navorinOptions());
  // parse() reports an error by its result and lets the program go on, where process() would print
  // and exit. The value check comes second because it reads a parser that has already parsed.
  if (!parser.parse(arguments) || !optionValueError(parser).isEmpty()) return true;
  const QStringList given = parser.optionNames();
  return parser.isSet(QStringLiteral("help")) || given.contains(QStringLiteral("help-all"));
}

bool makePrivateFolder(const QString& path) {
  // cleanPath() takes out \"..\" and doubled slashes first, so the loop below walks down real
  // names from the root and makes no folder that the path only passes through.
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += QLatin1Char('/') + part;
    const QByteArray name = QFile::encodeName(at);
    // For /home/u/a/b this tries /home, /home/u, /home/u/a and /home/u/a/b in turn. EEXIST means
    // that a step is there already and the walk goes on; another error ends it, and folders made
    // so far stay.
    if (::mkdir(name.constData(), 0700) == 0) continue;
    if (errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir gives for a plain file of that name, so the last step is checked to
  // be a folder.
  return QFileInfo(absolute).isDir();
}

QString chartsFolderFrom(const QString& option, const QString& environment, const QString& appDataDir) {
  QString folder = !option.isEmpty() ? option : !environment.isEmpty() ? environment : appDataDir + QStringLiteral("/charts");
  // A relative folder is resolved against the working directory at the time of this call.
  return QFileInfo(folder).absoluteFilePath();
}

QString settingsFileFrom(const QString& option, const QString& appDataDir) {
  return option.isEmpty() ? appDataDir + QStringLiteral("/settings.db") : option;
}

// Skipping empty parts matters: every layer id starts with the empty text, so an empty prefix from
// \"a,,b\" would hide the whole style. An empty option gives an empty list, which hides nothing.
QStringList hiddenPrefixesFrom(const QString& option) { return option.split(QLatin1Char(','), Qt::SkipEmptyParts); }

// Options that weren't given are passed over, and the first wrong value found, in the order size,
// view, page, decides the text.
QString optionValueError(const QCommandLineParser& parser) {
  if (parser.isSet(QStringLiteral("size"))) {
    const QString value = parser.value(QStringLiteral("size"));
    const QStringList wh = value.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    // Without exactly two parts the flags stay false, so \"800\" and \"800x480x2\" are refused
    // along with \"800x\", whose second part is no number.
    const int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0;
    const int h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
    if (!okW || !okH || w < 200 || h < 200 || w > 10000 || h > 10000)
      return QStringLiteral("--size wants WxH in pixels, each from 200 to 10000, e.g. 800x480 (got %1)").arg(value);
  }
  if (parser.isSet(QStringLiteral("view"))) {
    const QString value = parser.value(QStringLiteral("view"));
    const QStringList parts = value.split(QLatin1Char(','));
    bool ok[3] = {false, false, false};
    double v[3] = {0, 0, 0};
    for (int i = 0; i < 3 && parts.size() == 3; ++i) v[i] = parts[i].trimmed().toDouble(&ok[i]);
    if (!ok[0] || !ok[1] || !ok[2] || !(v[0] >= -85.0511 && v[0] <= 85.0511) || !(v[1] >= -180 && v[1] <= 180) ||
        !(v[2] >= 0 && v[2] <= 22))
      return QStringLiteral("--view wants lat,lon,zoom with the latitude from -85 to 85, the longitude from -180 to 180 "
                            "and the zoom from 0 to 22, e.g. 47.68,-122.41,14 (got %1)")
          .arg(value);
  }
  if (parser.isSet(QStringLiteral("page"))) {
    const QString value = parser.value(QStringLiteral("page"));
    static const QStringList pages{QStringLiteral("chart"), QStringLiteral("dashboard"), QStringLiteral("storage"),
                                   QStringLiteral("settings"), QStringLiteral("charts")};
    // Just the part before the first slash is checked: \"settings/units\" is looked up as
    // \"settings\", and the section passes unexamined. The comparison is case-sensitive.
    if (!pages.contains(value.section(QLatin1Char('/'), 0, 0)))
      return QStringLiteral("--page wants one of chart, dashboard, storage, settings or charts, optionally with a section "
                            "after a slash, e.g. settings/units (got %1)")
          .arg(value);
  }
  return QString();
}

QString startPageFrom(const QCommandLineParser& parser) {
  QString page = parser.value(QStringLiteral("page"));
  if (!page.isEmpty()) return page;
  for (const char* name : {"bench", "chart", "view", "tap", "drag", "wheel", "palette-change", "safety-change", "touch-targets"})
    if (parser.isSet(QString::fromLatin1(name))) return QStringLiteral("chart");
  // A normal run opens on the dashboard: the boat's values beside the chart.
  return QStringLiteral("dashboard");
}

std::optional<std::pair<QString, int>> parseNmea(const QString& value) {
  qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
  // No colon gives -1 and an empty host gives 0; both are refused. Taking the last colon keeps a
  // host that itself contains colons whole: \"pi:10110\" splits into \"pi\" and 10110.
  if (colon < 1) return std::nullopt;
  bool ok = false;
  int port = value.mid(colon + 1).toInt(&ok, 10);
  if (!ok || port < 1 || port > 65535) return std::nullopt;
  return std::make_pair(value.left(colon), port);
}

std::optional<std::pair<QString, QVariant>> parseSetValue(const QString& value) {
  // The first equals sign splits, so the value may contain more of them: \"a=b=c\" gives the key
  // \"a\" and the text \"b=c\".
  qsizetype eq = value.indexOf(QLatin1Char('='));
  if (eq < 1) return std::nullopt;
  QString key = value.left(eq);
  QString text = value.mid(eq + 1);
  QJsonParseError error{};
  // The brackets let a bare number or true parse, since a JSON document here needs an array or
  // object as its root. \"5\" becomes a number, while \"feet\" is no JSON and stays text. \"1,2\"
  // makes two elements and \"\" none, so both fall through to the text as well.
  QJsonDocument doc = QJsonDocument::fromJson((QStringLiteral("[") + text + QStringLiteral("]")).toUtf8(), &error);
  if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
    return std::make_pair(key, doc.array().at(0).toVariant());
  return std::make_pair(key, QVariant(text));
}

int turnRotationFrom(bool given, const QString& value) {
  if (!given) return -1;
  int degrees = wholeNumber(value);
  if (degrees % 90 != 0) return -1;
  // C++ keeps the sign in a remainder, hence the added 360: -90 gives (-90 + 360) % 360 = 270, and
  // 450 gives 90.
  return ((degrees % 360) + 360) % 360;
}

int wholeNumber(const QString& text) {
  bool ok = false;
  // The whole text must be a number within int's range; \"12.5\" and \"99999999999\" both read as
  // 0.
  int v = text.toInt(&ok);
  return ok ? v : 0;
}

double realNumber(const QString& text) {
  bool ok = false;
  // QString reads numbers in the C locale whatever the system's language, so \"1.5\" is 1.5 and
  // \"1,5\" reads as 0.
  double v = text.toDouble(&ok);
  return ok ? v : 0.0;
}
